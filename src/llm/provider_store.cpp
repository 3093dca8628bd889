/*
 * Keeps the list of LLM providers on disk as a JSON array and in memory as QObject children of the
 * store. The constructor loads the file; if that leaves the list empty, it seeds one Anthropic
 * provider and saves. Each change to the list saves through PendingSave, which calls write.
 * Deleting a provider also starts a keyring removal counted in pendingKeyRemovals_, and the
 * aboutToQuit handler waits until that count is back to zero.
 */
#include "llm/provider_store.h"

#include "core/atomic_file.h"
#include "core/data_directory.h"
#include "core/data_file_reader.h"
#include "core/json.h"
#include "platform/keychain_helper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLLMProvider, "com.zuv-notch-ui.LLMProvider")

namespace {

// Far above any real list of providers; a larger file is refused unread.
constexpr qint64 maxFileBytes = 4LL * 1024 * 1024;

}  // namespace

ProviderStore::ProviderStore(QObject* parent)
    : QObject(parent),
      saved_(lcLLMProvider, QStringLiteral("providers"), [this](QString* error) { return write(error); }) {
    // A failure here is only logged; the store still builds its list in memory.
    if (!DataDirectory::ensure())
        qCCritical(lcLLMProvider, "Failed to create .zuvapp directory: %s", qPrintable(DataDirectory::path()));
    storagePath_ = DataDirectory::filePath(QStringLiteral("providers.json"));
    // Without an application instance no quit hook is set, so pending key removals are not waited
    // for.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ProviderStore::finishPendingKeyRemovals);
    load();
    // Seeding happens after a missing file, an empty array, or a bad file that load set aside, so
    // the old file is already kept when the seed overwrites it.
    if (!providers_.isEmpty())
        return;
    auto* seeded = new LLMProvider(QStringLiteral("Anthropic"), QString::fromLatin1(LLMProvider::anthropicBaseURL),
                                   LLMProvider::ProviderType::anthropic);
    seeded->setParent(this);
    providers_.append(seeded);
    // No providersChanged is emitted, since nothing can be connected yet while the store is being
    // constructed.
    save();
    qCInfo(lcLLMProvider, "Seeded default Anthropic provider %s", qPrintable(LLMProvider::idString(seeded->id())));
}

void ProviderStore::load() {
    const DataFileReader::Result read = DataFileReader::read(storagePath_, maxFileBytes);
    if (read.outcome == DataFileReader::Outcome::missing)
        return;
    // Records are collected apart from providers_, so a failure midway leaves the list untouched.
    QList<LLMProvider*> loaded;
    try {
        // An unreadable file goes down the same path as malformed JSON.
        if (read.unreadable())
            throw std::runtime_error(read.reason.toStdString());
        const auto json = parseJson(read.bytes);
        if (!json || !json->is_array())
            throw std::runtime_error("not a JSON array of providers");
        for (const auto& record : *json) {
            // One bad record rejects the whole file, not just that provider.
            loaded.append(LLMProvider::fromJson(record));
            loaded.last()->setParent(this);
        }
    } catch (const std::exception& error) {
        // The partly built providers are already children of this store, so they are deleted now
        // rather than left behind until the store goes.
        qDeleteAll(loaded);
        qCCritical(lcLLMProvider, "Failed to load providers: %s", error.what());
        // Keep what the user had before the defaults are written over it.
        AtomicFile::setAsideCorrupt(storagePath_);
        return;
    }
    providers_ = loaded;
    qCInfo(lcLLMProvider, "Loaded %lld provider(s) from disk", static_cast<long long>(providers_.size()));
}

// Linear search that returns the first match, or nullptr when no provider has the id.
LLMProvider* ProviderStore::provider(const QUuid& id) const {
    for (auto* candidate : providers_) {
        if (candidate->id() == id)
            return candidate;
    }
    return nullptr;
}

// The new provider goes to the end of the list and is saved before listeners are told.
LLMProvider* ProviderStore::addProvider(const QString& name, const QString& baseURL, LLMProvider::ProviderType type) {
    auto* provider = new LLMProvider(name, baseURL, type);
    provider->setParent(this);
    providers_.append(provider);
    save();
    emit providersChanged();
    qCInfo(lcLLMProvider, "Added provider %s (%s)", qPrintable(name),
           qPrintable(LLMProvider::idString(provider->id())));
    return provider;
}

void ProviderStore::deleteProvider(LLMProvider* provider) {
    const QUuid id = provider->id();
    const QString name = provider->name();
    // removeKey is started but not awaited, so the count of pending removals rises before this
    // method returns.
    removeKey(provider->apiKeyRef());
    // Holders of the pointer hear of the change before the provider leaves the list.
    emit provider->changed();
    // Whoever still holds the object may keep using it, so it is not deleted.
    providers_.removeIf([&id](const LLMProvider* candidate) { return candidate->id() == id; });
    save();
    emit providersChanged();
    qCInfo(lcLLMProvider, "Deleted provider %s (%s)", qPrintable(name), qPrintable(LLMProvider::idString(id)));
}

QCoro::Task<> ProviderStore::removeKey(QString account) {
    // Counted before the first suspension, so a quit that comes during the await still waits for
    // it.
    ++pendingKeyRemovals_;
    // The store may be destroyed while the removal is under way; the counter is then left alone.
    QPointer<ProviderStore> self(this);
    co_await KeychainHelper::removeAsync(account);
    if (self)
        --pendingKeyRemovals_;
}

// A key whose provider is gone must not outlive it in the keyring, so quitting
// waits for the removals still under way (the keyring may be asking the user
// to unlock it).
void ProviderStore::finishPendingKeyRemovals() {
    // WaitForMoreEvents blocks instead of spinning, and ExcludeUserInputEvents keeps user input
    // from being handled during the wait. The loop ends only when every removal has resumed.
    while (pendingKeyRemovals_ > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

void ProviderStore::save() {
    saved_.save();
}

// Serialises the current list in order. On failure it returns false with AtomicFile's error and
// logs nothing itself.
bool ProviderStore::write(QString* error) const {
    auto array = nlohmann::json::array();
    for (const auto* provider : providers_)
        array.push_back(provider->toJson());
    if (!AtomicFile::write(storagePath_, dumpDataFile(array), error))
        return false;
    qCInfo(lcLLMProvider, "Saved %lld provider(s) to disk", static_cast<long long>(providers_.size()));
    return true;
}

#include "moc_provider_store.cpp"
