#include "core/pending_save.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace {

void flushAll();

struct Living {
    std::vector<PendingSave*> saves;
    // The stores belong to the main thread, which makes the first of them.
    std::thread::id owner = std::this_thread::get_id();
};

// Every PendingSave alive. The exit handler is registered once this list
// exists, so the list outlives it; like any exit handler it runs before the
// destructors of the statics made before it, which include the Qt state the
// first store made.
Living& living() {
    static Living list;
    static const bool flushesAtExit = std::atexit(&flushAll) == 0;
    Q_UNUSED(flushesAtExit);
    return list;
}

// An exit() skips the quit handlers: Qt's X11 plugin calls it when the X
// server goes away, with main() and the objects it made still alive. An
// exit() from another thread would write beside the main thread, so it
// writes nothing.
void flushAll() {
    if (std::this_thread::get_id() != living().owner)
        return;
    for (PendingSave* save : std::vector(living().saves))
        save->flush();
}

}  // namespace

PendingSave::PendingSave(Category category, QString what, Write write, std::chrono::milliseconds firstRetryDelay)
    : category_(category),
      what_(std::move(what)),
      write_(std::move(write)),
      firstRetryDelay_(firstRetryDelay),
      retryDelay_(firstRetryDelay) {
    retry_.setSingleShot(true);
    retry_.callOnTimeout([this] { retry(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &retry_, [this] { flush(); });
    living().saves.push_back(this);
}

PendingSave::~PendingSave() {
    std::erase(living().saves, this);
}

void PendingSave::markPending() {
    pending_ = true;
}

void PendingSave::save() {
    markPending();
    if (!write() && !retry_.isActive())
        retry_.start(retryDelay_);
}

void PendingSave::flush() {
    if (pending_)
        write();
}

void PendingSave::discard() {
    pending_ = false;
    retry_.stop();
}

void PendingSave::retry() {
    if (write())
        return;
    retryDelay_ = std::min(retryDelay_ * 2, longestRetryDelay);
    retry_.start(retryDelay_);
}

bool PendingSave::write() {
    QString error;
    if (!write_(&error)) {
        if (failedTries_++ == 0)
            qCCritical(category_).noquote() << QStringLiteral("Failed to save %1: %2").arg(what_, error);
        return false;
    }
    pending_ = false;
    retry_.stop();
    retryDelay_ = firstRetryDelay_;
    if (failedTries_ > 0)
        qCInfo(category_).noquote()
            << QStringLiteral("Saved %1 again after %2 failed tries").arg(what_, QString::number(failedTries_));
    failedTries_ = 0;
    return true;
}
