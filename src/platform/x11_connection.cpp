/*
 * Gets the XCB connection from Qt's X11 native interface, or null.
 */
#include "platform/x11_connection.h"

#include <QGuiApplication>

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
