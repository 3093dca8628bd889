/*
 * Keeps one process-wide SecretStore behind KeychainHelper and forwards every save, load and
 * remove to it. The store is created lazily as a LibsecretStore on the first call to store(),
 * unless setStore installed another first, and storeMutex guards the pointer across threads. The
 * blocking calls run on the caller's thread. The async calls take the store at call time and hand
 * the same call to the OffThread awaiter, which runs it on the global thread pool and queues the
 * coroutine's resumption onto the application object's thread.
 */
#include "platform/keychain_helper.h"

#include "platform/libsecret_store.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <coroutine>
#include <functional>
#include <mutex>

namespace {

std::mutex storeMutex;
// Null until store() or setStore fills it, and read or written only under storeMutex.
std::shared_ptr<SecretStore> currentStore;

// Runs `work` on a pool thread and resumes the awaiting coroutine on the
// application's thread with its result.
template <typename T>
class OffThread {
public:
    explicit OffThread(std::function<T()> work) : work_(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        // The awaiter is a temporary of a suspended co_await, so `this` stays valid until resume;
        // the work is copied into the task so it does not depend on work_.
        QThreadPool::globalInstance()->start([this, waiter, work = work_] {
            T value = work();
            // Queued onto the QCoreApplication object, so result_ is written and the coroutine
            // resumed on that object's thread, and only once its event loop runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, waiter, value = std::move(value)]() mutable {
                    result_ = std::move(value);
                    waiter.resume();
                },
                Qt::QueuedConnection);
        });
    }
    // result_ is always set before resume, so the dereference never sees an empty optional.
    T await_resume() { return std::move(*result_); }

private:
    std::function<T()> work_;
    std::optional<T> result_;
};

}  // namespace

void KeychainHelper::setStore(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(storeMutex);
    currentStore = std::move(store);
}

std::shared_ptr<SecretStore> KeychainHelper::store() {
    std::lock_guard lock(storeMutex);
    // After setStore(nullptr), the next call makes a fresh LibsecretStore here.
    if (!currentStore)
        currentStore = std::make_shared<LibsecretStore>();
    return currentStore;
}

bool KeychainHelper::save(const QString& key, const QString& value) {
    return store()->save(key, value);
}

std::optional<QString> KeychainHelper::load(const QString& key) {
    return store()->load(key);
}

SecretStore::Removal KeychainHelper::remove(const QString& key) {
    return store()->remove(key);
}

namespace {

// The work is built outside the coroutines: lambdas made inside a coroutine
// body have lost their captures under GCC 12.
OffThread<bool> saveOffThread(std::shared_ptr<SecretStore> target, QString key, QString value) {
    return OffThread<bool>([target, key, value] { return target->save(key, value); });
}

OffThread<std::optional<QString>> loadOffThread(std::shared_ptr<SecretStore> target, QString key) {
    return OffThread<std::optional<QString>>([target, key] { return target->load(key); });
}

OffThread<SecretStore::Removal> removeOffThread(std::shared_ptr<SecretStore> target, QString key) {
    return OffThread<SecretStore::Removal>([target, key] { return target->remove(key); });
}

}  // namespace

QCoro::Task<bool> KeychainHelper::saveAsync(QString key, QString value) {
    // store() is evaluated before suspending, so a setStore during the call does not redirect it,
    // and the shared_ptr keeps the old store alive until the work ends.
    co_return co_await saveOffThread(store(), key, value);
}

QCoro::Task<std::optional<QString>> KeychainHelper::loadAsync(QString key) {
    co_return co_await loadOffThread(store(), key);
}

QCoro::Task<SecretStore::Removal> KeychainHelper::removeAsync(QString key) {
    co_return co_await removeOffThread(store(), key);
}
