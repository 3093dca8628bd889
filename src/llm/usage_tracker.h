#pragma once

#include "core/pending_save.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>

struct UsageRecord {
    QString characterName;
    QString provider;
    QString model;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    QDateTime timestamp;
};

struct ModelPricing {
    double inputPerMillion = 0;
    double outputPerMillion = 0;
    bool operator==(const ModelPricing&) const = default;
};

struct CharacterUsageStats {
    QString characterName;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t totalTokens = 0;
    std::int64_t callCount = 0;
};

struct DayUsageStats {
    QString date;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t totalTokens = 0;
};

struct ModelUsageStats {
    QString model;
    QString provider;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t totalTokens = 0;
    std::int64_t callCount = 0;
    double estimatedCost = 0;
};

struct UsageStats {
    std::int64_t totalInputTokens = 0;
    std::int64_t totalOutputTokens = 0;
    std::int64_t totalTokens = 0;
    std::int64_t recordCount = 0;
    std::map<QString, CharacterUsageStats> perCharacter;
    std::map<QString, DayUsageStats> perDay;
    std::map<QString, ModelUsageStats> perModel;
    double totalEstimatedCost = 0;
};

// Token usage of every model call (~/.zuvapp/usage.json) and the price list
// per model (~/.zuvapp/model_pricing.json), each saved at once on every
// change. Never throws: a failed save is logged, memory keeps the change and
// the save is tried again (PendingSave).
class UsageTracker : public QObject {
    Q_OBJECT
public:
    static UsageTracker* shared();
    static std::map<QString, ModelPricing> defaultPricing();

    // Reads both files now; shared() makes the one instance the app uses.
    UsageTracker();

    const QList<UsageRecord>& records() const { return records_; }
    const std::map<QString, ModelPricing>& modelPricing() const { return modelPricing_; }

    // Calls that used no tokens are not recorded.
    void record(const QString& characterName, const QString& provider, const QString& model, std::int64_t inputTokens,
                std::int64_t outputTokens);
    void setPricing(const QString& model, double inputPerMillion, double outputPerMillion);
    void clearAll();
    UsageStats computeStats() const;

signals:
    void recordsChanged();
    void pricingChanged();

private:
    void loadRecords();
    void loadPricing();
    bool writeRecords(QString* error) const;
    bool writePricing(QString* error) const;

    QList<UsageRecord> records_;
    std::map<QString, ModelPricing> modelPricing_;
    QString fileURL_;
    QString pricingURL_;
    PendingSave recordsSaved_;
    PendingSave pricingSaved_;
};
