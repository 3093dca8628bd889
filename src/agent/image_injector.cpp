/*
 * Holds pasted images until the next model call. It then appends them to that call's messages as
 * one extra user message and forgets them.
 */
#include "agent/image_injector.h"

#include "llm/llm_image_media_type.h"

QList<LLMMessage> ImageInjector::inject(QList<LLMMessage> messages) {
    if (pendingImages_.isEmpty() || messages.isEmpty())
        return messages;
    LLMMessage pasted{LLMMessage::Role::user, {}};
    for (const QByteArray& image : pendingImages_)
        pasted.content.push_back(LLMImageContent{image, detectLLMImageMediaType(image)});
    // Two pending images give one user message: two image blocks, then "The user pasted 2 image(s)
    // above."
    pasted.content.push_back(
        LLMTextContent{QStringLiteral("The user pasted %1 image(s) above.").arg(pendingImages_.size())});
    pendingImages_.clear();
    messages.append(std::move(pasted));
    return messages;
}
