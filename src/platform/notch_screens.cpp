#include "platform/notch_screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace NotchScreens {

bool isBuiltInOutputName(const QString& name) {
    for (const char* prefix : {"eDP", "LVDS", "DSI"}) {
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QScreen* builtInScreen() {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (isBuiltInOutputName(screen->name()))
            return screen;
    }
    return nullptr;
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
