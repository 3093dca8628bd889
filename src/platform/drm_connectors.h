#pragma once

#include <QList>
#include <QSize>
#include <QString>

// The kernel's display connectors, one folder each under /sys/class/drm
// ("card0-eDP-1" with the files status, enabled and modes), readable without
// privileges. They tell the laptop's own panel where X output names cannot.
namespace DrmConnectors {

// The mode sizes of built-in panels (eDP, LVDS and DSI connectors) that are
// connected and lit, in the order the folders list them.
QList<QSize> litBuiltInPanelSizes(const QString& root = QStringLiteral("/sys/class/drm"));

}  // namespace DrmConnectors
