#pragma once

#include "llm/talk_limits.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Delivers a composed message to the talk endpoint when no agent runs: a
// JSON POST of the text and the pasted images, fire and forget. Only http
// and https endpoints; the reply is ignored, a transport failure is logged.
// Main thread only.
class TalkEndpointClient {
public:
    static void post(const QString& message, const QList<QByteArray>& images, const QString& endpoint,
                     TalkLimits limits = {});
};
