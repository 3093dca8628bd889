#pragma once

#include "llm/llm_message.h"

#include <QByteArray>
#include <QList>

// Images the user pasted into a chat answer, waiting for the next model call
// of the think cycle. The chat tool fills it; the cycle's message transform
// drains it. Main thread only.
class ImageInjector {
public:
    const QList<QByteArray>& pendingImages() const { return pendingImages_; }
    void setPendingImages(const QList<QByteArray>& images) { pendingImages_ = images; }

    // The messages of the next call with the pending images after them, as a
    // user message of their own: both wire formats keep a user message that
    // follows tool results, while extra blocks inside a tool-result message
    // do not survive every conversion. Nothing pending, or no messages:
    // unchanged. The images go with this one call only.
    QList<LLMMessage> inject(QList<LLMMessage> messages);

private:
    QList<QByteArray> pendingImages_;
};
