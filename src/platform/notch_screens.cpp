/*
 * Picks the screen the notch is drawn on. currentScreens lists Qt's screens in device pixels, and
 * builtInIndex chooses by connector name. Only when some screen has an XWayland name does
 * currentFacts ask the kernel's lit built-in panel sizes and a lid switch. The fact sources live
 * in one static that setFactSources replaces. The default lid switch is a single logind watcher,
 * made on first need, refreshed on every display configuration change and reporting its own
 * changes through that same notifier.
 */
#include "platform/notch_screens.h"

#include "platform/display_configuration_notifier.h"
#include "platform/drm_connectors.h"
#include "platform/logind_lid_switch.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace NotchScreens {

namespace {

struct FactSources {
    QString drmRoot = QStringLiteral("/sys/class/drm");
    std::shared_ptr<LidSwitch> lid;
};

FactSources& factSources() {
    static FactSources sources;
    return sources;
}

// One for the whole process, like the notifier it works with: asked again
// whenever the screens change, and an answer that differs is a change of the
// display configuration itself.
std::shared_ptr<LidSwitch> logindLidSwitch() {
    // Never deleted: the returned shared_ptr has a deleter that does nothing, so the object
    // outlives every owner and stays connected.
    static auto* lid = new LogindLidSwitch;
    DisplayConfigurationNotifier& notifier = DisplayConfigurationNotifier::shared();
    // UniqueConnection stops repeated calls, as after setFactSources clears the lid, from adding
    // duplicate connections. The queued connection back delivers the notifier's signal from the
    // event loop rather than from inside the reply handler.
    QObject::connect(&notifier, &DisplayConfigurationNotifier::displayConfigurationChanged, lid,
                     &LogindLidSwitch::refresh, Qt::UniqueConnection);
    QObject::connect(lid, &LogindLidSwitch::changed, &notifier,
                     &DisplayConfigurationNotifier::displayConfigurationChanged,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    return std::shared_ptr<LidSwitch>(lid, [](LidSwitch*) {});
}

bool showsAPanelSize(const Screen& screen, const QList<QSize>& panelSizes) {
    // A panel mounted sideways lists its modes in its own orientation.
    return panelSizes.contains(screen.pixelSize) || panelSizes.contains(screen.pixelSize.transposed());
}

}  // namespace

bool isBuiltInOutputName(const QString& name) {
    for (const char* prefix : {"eDP", "LVDS", "DSI"}) {
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isXWaylandOutputName(const QString& name) {
    return name.startsWith(QLatin1String("XWAYLAND"));
}

qsizetype builtInIndex(const QList<Screen>& screens, const PanelFacts& facts) {
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (isBuiltInOutputName(screens[i].name))
            return i;
    }
    // A named built-in output is chosen even with the lid closed; only the XWayland size match is
    // refused then.
    if (facts.lidClosed)
        return -1;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (isXWaylandOutputName(screens[i].name) && showsAPanelSize(screens[i], facts.litPanelSizes))
            return i;
    }
    return -1;
}

QList<Screen> currentScreens() {
    QList<Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({screen->name(), (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize()});
    return screens;
}

PanelFacts currentFacts(const QList<Screen>& screens) {
    if (std::none_of(screens.begin(), screens.end(),
                     [](const Screen& screen) { return isXWaylandOutputName(screen.name); }))
        return {};
    FactSources& sources = factSources();
    if (!sources.lid)
        sources.lid = logindLidSwitch();
    return {DrmConnectors::litBuiltInPanelSizes(sources.drmRoot), sources.lid->isClosed()};
}

void setFactSources(const QString& drmRoot, std::shared_ptr<LidSwitch> lid) {
    factSources() = {drmRoot, std::move(lid)};
}

QScreen* builtInScreen() {
    const QList<Screen> screens = currentScreens();
    const qsizetype index = builtInIndex(screens, currentFacts(screens));
    // The index counts positions in currentScreens, which follows QGuiApplication::screens()
    // order, so it maps back to the same QScreen.
    return index < 0 ? nullptr : QGuiApplication::screens().at(index);
}

QScreen* notchScreen() {
    if (QScreen* screen = builtInScreen())
        return screen;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

}  // namespace NotchScreens
