#pragma once

#include "llm/llm_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One JSON line per agent run in ~/.zuvapp/datasets/<name>.jsonl,
// for training outside the app; the app never reads it back.
class DatasetLogger {
public:
    DatasetLogger() = delete;

    // Appends the line in one write; a short write is truncated back, so the
    // file only ever holds whole lines. False on failure, which is logged.
    static bool log(const QString& characterName, const QString& systemPrompt, const QList<LLMMessage>& messages,
                    const QString& triggerContext, const QString& model, const QString& provider);

    // ~/.zuvapp/datasets/<agentFileStem(name)>.jsonl, under the HOME of the moment.
    static QString fileURL(const QString& characterName);

    // The line without its line feed: compact JSON with sorted keys.
    static QByteArray encodeLine(const QString& characterName, const QString& systemPrompt,
                                 const QList<LLMMessage>& messages, const QString& triggerContext, const QString& model,
                                 const QString& provider, const QDateTime& timestamp);
};
