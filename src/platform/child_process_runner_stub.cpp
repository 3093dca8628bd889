/*
 * Gives ChildProcessRunner::system() a runner whose every run returns a launch error with an empty
 * outcome, so callers take their launch-failure path.
 */
#include "platform/child_process_runner.h"

namespace {
class PendingRunner : public ChildProcessRunner {
public:
    QCoro::Task<ChildProcessResult> run(ChildProcessRequest) override {
        co_return ChildProcessResult{QStringLiteral("the process runner is not built yet"), {}};
    }
};
}  // namespace

std::shared_ptr<ChildProcessRunner> ChildProcessRunner::system() {
    return std::make_shared<PendingRunner>();
}
