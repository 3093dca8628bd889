// Runs the loopback API server alone, with callbacks that do nothing, so a
// load generator measures the server itself. Usage: api_host PORT
#include "api/local_overlay_api_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const quint16 port = LocalOverlayAPIServer::portFromSetting(argc > 1 ? QByteArray(argv[1]).toLongLong() : 0);
    LocalOverlayAPIServer::Callbacks callbacks;
    callbacks.onOverlay = [](const OverlayAPIRequest&) {};
    callbacks.onCollapse = [] {};
    callbacks.onClear = [] {};
    if (const auto error = LocalOverlayAPIServer::shared().start(port, std::move(callbacks))) {
        std::fprintf(stderr, "api_host: %s\n", qPrintable(*error));
        return 1;
    }
    return app.exec();
}
