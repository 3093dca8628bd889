/*
 * A lazily made singleton that merges Qt's screen added, removed and primary-changed signals, plus
 * each screen's geometryChanged, into one displayConfigurationChanged signal.
 */
#include "platform/display_configuration_notifier.h"

#include <QGuiApplication>
#include <QScreen>

DisplayConfigurationNotifier& DisplayConfigurationNotifier::shared() {
    // Allocated once and never deleted, so it stays valid for the whole process. It must first be
    // reached after the QGuiApplication exists, since the constructor connects to it.
    static auto* instance = new DisplayConfigurationNotifier;
    return *instance;
}

DisplayConfigurationNotifier::DisplayConfigurationNotifier() {
    auto* app = qGuiApp;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // A new screen is watched before the signal goes out, so its later geometry changes are
    // reported too.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit displayConfigurationChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &DisplayConfigurationNotifier::displayConfigurationChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this,
            &DisplayConfigurationNotifier::displayConfigurationChanged);
}

void DisplayConfigurationNotifier::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &DisplayConfigurationNotifier::displayConfigurationChanged);
}

#include "moc_display_configuration_notifier.cpp"
