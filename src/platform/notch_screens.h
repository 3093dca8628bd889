#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <memory>

class LidSwitch;
class QScreen;

// Where the notch is: the laptop's own panel, else the primary screen. X11
// output names tell the panel; XWayland names every output XWAYLAND0, …, so
// there a screen is the panel when a lit built-in connector of the kernel
// can show its size and the lid is not closed.
namespace NotchScreens {

// eDP, LVDS and DSI are the connector kinds of built-in panels.
bool isBuiltInOutputName(const QString& name);
bool isXWaylandOutputName(const QString& name);

struct Screen {
    QString name;
    QSize pixelSize;
};

// What the system says of the built-in panel beyond output names.
struct PanelFacts {
    QList<QSize> litPanelSizes;
    bool lidClosed = false;
};

// Index of the built-in panel among `screens` (the primary first), or -1.
qsizetype builtInIndex(const QList<Screen>& screens, const PanelFacts& facts);

// The screens Qt lists, the primary first, in device pixels.
QList<Screen> currentScreens();
// What the system says now; only asked when some screen's name cannot tell.
PanelFacts currentFacts(const QList<Screen>& screens);
// Where the facts come from: by default the kernel's connectors under
// /sys/class/drm and logind's lid switch. Tests install their own.
void setFactSources(const QString& drmRoot, std::shared_ptr<LidSwitch> lid);

QScreen* builtInScreen();

// The built-in screen, else the primary screen, else the first; null when no
// screen is attached.
QScreen* notchScreen();

}  // namespace NotchScreens
