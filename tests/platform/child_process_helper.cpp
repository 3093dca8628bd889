// Starts one child group through the runner and waits for ever: the runner
// test kills this process to see the group die with it.
#include "platform/child_process_runner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ChildProcessRequest request;
    request.program = QStringLiteral("/bin/zsh");
    request.arguments = {QStringLiteral("-c"),
                         QStringLiteral("print $$ > '%1'; sleep 300 & sleep 300").arg(QString::fromLocal8Bit(argv[1]))};
    request.environment = {QStringLiteral("PATH=/usr/bin:/bin")};
    request.timeout = std::chrono::minutes(10);
    auto task = ChildProcessRunner::system()->run(request);
    return app.exec();
}
