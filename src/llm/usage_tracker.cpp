/*
 * Keeps a list of per-call token records and a per-model price table, loads both from JSON files
 * in the data directory when constructed, and hands each change to a PendingSave that rewrites the
 * whole file through AtomicFile. Each mutator changes memory first, then asks for a save, then
 * emits its signal. A file that cannot be read or parsed is set aside, leaving no records or the
 * default prices. computeStats folds the records into totals per character, per local day and per
 * model, and prices each model from the table.
 */
#include "llm/usage_tracker.h"

#include "core/atomic_file.h"
#include "core/data_directory.h"
#include "core/data_file_reader.h"
#include "core/json.h"

#include <QFile>
#include <QLoggingCategory>

// Also handed to both PendingSave members, not only used for the load messages below.
Q_LOGGING_CATEGORY(lcUsageTracker, "com.zuv-notch-ui.UsageTracker")

namespace {

// Far above any real file (usage records build up over years); a larger one
// is refused unread.
constexpr qint64 maxRecordsBytes = 128LL * 1024 * 1024;
constexpr qint64 maxPricingBytes = 4LL * 1024 * 1024;

// The file's bytes; throws when it cannot be read, or is missing.
QByteArray readFile(const QString& path, qint64 maxBytes) {
    // The size ceiling is passed to the reader; any outcome other than read becomes an exception,
    // which both load methods catch.
    const DataFileReader::Result read = DataFileReader::read(path, maxBytes);
    if (read.outcome != DataFileReader::Outcome::read)
        throw std::runtime_error(read.reason.isEmpty() ? "the file is gone" : read.reason.toStdString());
    return read.bytes;
}

nlohmann::json parsed(const QByteArray& bytes) {
    auto json = parseJson(bytes);
    if (!json)
        throw std::runtime_error("not valid JSON");
    return *json;
}

UsageRecord recordFromJson(const nlohmann::json& json) {
    UsageRecord record;
    // Each at() and get() throws on a missing key or a value of the wrong type, so one bad entry
    // fails the whole load.
    record.characterName = json.at("characterName").get<QString>();
    record.provider = json.at("provider").get<QString>();
    record.model = json.at("model").get<QString>();
    record.inputTokens = json.at("inputTokens").get<std::int64_t>();
    record.outputTokens = json.at("outputTokens").get<std::int64_t>();
    // The type is checked before converting, so a non-string timestamp is reported with this
    // message.
    if (!json.at("timestamp").is_string())
        throw std::runtime_error("timestamp is not a string");
    record.timestamp = json.at("timestamp").get<QDateTime>();
    if (!record.timestamp.isValid())
        throw std::runtime_error("timestamp is not an ISO 8601 date");
    return record;
}

nlohmann::json recordToJson(const UsageRecord& record) {
    // Writes exactly the keys recordFromJson reads, so a saved file loads back.
    return nlohmann::json{{"characterName", record.characterName},
                          {"provider", record.provider},
                          {"model", record.model},
                          {"inputTokens", record.inputTokens},
                          {"outputTokens", record.outputTokens},
                          {"timestamp", record.timestamp}};
}

}  // namespace

UsageTracker* UsageTracker::shared() {
    // Created on first use and never deleted, so it lives until the process ends.
    static UsageTracker* instance = new UsageTracker();
    return instance;
}

std::map<QString, ModelPricing> UsageTracker::defaultPricing() {
    // Prices per million tokens, used when the price file is missing or unreadable.
    return {
        {QStringLiteral("claude-sonnet-4-20250514"), {3, 15}}, {QStringLiteral("claude-haiku-35-20241022"), {0.8, 4}},
        {QStringLiteral("claude-opus-4-6"), {15, 75}},         {QStringLiteral("gpt-4o"), {2.5, 10}},
        {QStringLiteral("gpt-4o-mini"), {0.15, 0.6}},
    };
}

// The save callbacks capture this, and both paths are set before loading because loadPricing may
// save at once.
UsageTracker::UsageTracker()
    : recordsSaved_(lcUsageTracker, QStringLiteral("usage data"),
                    [this](QString* error) { return writeRecords(error); }),
      pricingSaved_(lcUsageTracker, QStringLiteral("model pricing"),
                    [this](QString* error) { return writePricing(error); }) {
    DataDirectory::ensure();
    fileURL_ = DataDirectory::filePath(QStringLiteral("usage.json"));
    pricingURL_ = DataDirectory::filePath(QStringLiteral("model_pricing.json"));
    loadRecords();
    loadPricing();
}

void UsageTracker::loadRecords() {
    if (!QFile::exists(fileURL_))
        return;
    try {
        const nlohmann::json json = parsed(readFile(fileURL_, maxRecordsBytes));
        if (!json.is_array())
            throw std::runtime_error("not a JSON array");
        // Entries go into a local list and replace records_ only when every one parsed, so a
        // failed load leaves records_ empty.
        QList<UsageRecord> loaded;
        for (const auto& entry : json)
            loaded.append(recordFromJson(entry));
        records_ = loaded;
        qCInfo(lcUsageTracker, "Loaded %lld usage records", static_cast<long long>(records_.size()));
    } catch (const std::exception& error) {
        qCCritical(lcUsageTracker, "Failed to load usage data: %s", error.what());
        // The next record rewrites the file; keep what could not be read.
        AtomicFile::setAsideCorrupt(fileURL_);
    }
}

void UsageTracker::loadPricing() {
    if (!QFile::exists(pricingURL_)) {
        modelPricing_ = defaultPricing();
        pricingSaved_.save();
        qCInfo(lcUsageTracker, "Seeded default model pricing for %lld models",
               static_cast<long long>(modelPricing_.size()));
        return;
    }
    try {
        const nlohmann::json json = parsed(readFile(pricingURL_, maxPricingBytes));
        if (!json.is_object())
            throw std::runtime_error("not a JSON object");
        std::map<QString, ModelPricing> loaded;
        // Each value needs both numeric price keys, or the whole file is set aside.
        for (const auto& [model, price] : json.items())
            loaded[QString::fromStdString(model)] =
                ModelPricing{price.at("inputPerMillion").get<double>(), price.at("outputPerMillion").get<double>()};
        modelPricing_ = loaded;
        qCInfo(lcUsageTracker, "Loaded pricing for %lld models", static_cast<long long>(modelPricing_.size()));
    } catch (const std::exception& error) {
        qCCritical(lcUsageTracker, "Failed to load model pricing: %s", error.what());
        AtomicFile::setAsideCorrupt(pricingURL_);
        // Unlike the missing-file case, the defaults are not saved here; the file is written again
        // on the next setPricing.
        modelPricing_ = defaultPricing();
    }
}

void UsageTracker::record(const QString& characterName, const QString& provider, const QString& model,
                          std::int64_t inputTokens, std::int64_t outputTokens) {
    // Only a call with neither count positive is dropped: (0, 0) is skipped, (0, 12) is kept.
    if (inputTokens < 1 && outputTokens < 1)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The timestamp is UTC with the milliseconds removed, e.g. 10:15:42.731 becomes 10:15:42.
    records_.append(
        UsageRecord{characterName, provider, model, inputTokens, outputTokens, now.addMSecs(-now.time().msec())});
    // The save is requested before the signal, so listeners already see the changed memory; a
    // failed save does not undo the change.
    recordsSaved_.save();
    emit recordsChanged();
}

void UsageTracker::setPricing(const QString& model, double inputPerMillion, double outputPerMillion) {
    modelPricing_[model] = ModelPricing{inputPerMillion, outputPerMillion};
    pricingSaved_.save();
    emit pricingChanged();
}

void UsageTracker::clearAll() {
    // The empty list is saved too, leaving an empty array in the file.
    records_.clear();
    recordsSaved_.save();
    emit recordsChanged();
}

bool UsageTracker::writeRecords(QString* error) const {
    auto array = nlohmann::json::array();
    for (const auto& record : records_)
        array.push_back(recordToJson(record));
    return AtomicFile::write(fileURL_, dumpCompact(array), error);
}

bool UsageTracker::writePricing(QString* error) const {
    auto object = nlohmann::json::object();
    for (const auto& [model, price] : modelPricing_)
        object[model.toStdString()] = {{"inputPerMillion", price.inputPerMillion},
                                       {"outputPerMillion", price.outputPerMillion}};
    return AtomicFile::write(pricingURL_, dumpDataFile(object), error);
}

UsageStats UsageTracker::computeStats() const {
    UsageStats stats;
    for (const auto& record : records_) {
        stats.totalInputTokens += record.inputTokens;
        stats.totalOutputTokens += record.outputTokens;

        // A new key makes a zeroed entry; the name is set on every record, always to the same
        // value.
        auto& character = stats.perCharacter[record.characterName];
        character.characterName = record.characterName;
        character.inputTokens += record.inputTokens;
        character.outputTokens += record.outputTokens;
        character.totalTokens = character.inputTokens + character.outputTokens;
        ++character.callCount;

        // Days are local calendar dates: a record at 23:30 UTC falls on the next local day where
        // the zone is two hours ahead.
        const QString day = record.timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
        auto& dayStats = stats.perDay[day];
        dayStats.date = day;
        dayStats.inputTokens += record.inputTokens;
        dayStats.outputTokens += record.outputTokens;
        dayStats.totalTokens = dayStats.inputTokens + dayStats.outputTokens;

        // try_emplace marks a new model entry, so its provider comes from that model's first
        // record; later records add tokens but never change it.
        auto [entry, inserted] = stats.perModel.try_emplace(record.model);
        auto& model = entry->second;
        if (inserted) {
            model.model = record.model;
            model.provider = record.provider;
        }
        model.inputTokens += record.inputTokens;
        model.outputTokens += record.outputTokens;
        model.totalTokens = model.inputTokens + model.outputTokens;
        ++model.callCount;
    }
    // Costs are computed once per model, after all its tokens are summed.
    for (auto& [id, model] : stats.perModel) {
        const auto price = modelPricing_.find(id);
        // A model missing from the price table keeps cost 0 and adds nothing to the total. For
        // example, 2,000,000 input and 500,000 output tokens at 3 and 15 per million cost 6 + 7.5
        // = 13.5.
        if (price != modelPricing_.end())
            model.estimatedCost = double(model.inputTokens) / 1000000.0 * price->second.inputPerMillion +
                                  double(model.outputTokens) / 1000000.0 * price->second.outputPerMillion;
        stats.totalEstimatedCost += model.estimatedCost;
    }
    stats.totalTokens = stats.totalInputTokens + stats.totalOutputTokens;
    stats.recordCount = records_.size();
    return stats;
}

#include "moc_usage_tracker.cpp"
