/*
 * Decodes POST /chat bodies, from raw bytes or an already parsed JSON value, through one shared
 * reader so both paths apply the same field rules.
 */
#include "api/chat_api_request.h"

#include "api/request_body_decoder.h"

namespace {

ChatAPIRequest readChatRequest(RequestBodyDecoder& decoder) {
    // Braced initialisation reads the card fields before the answer list, in that order, from the
    // one decoder.
    return ChatAPIRequest{CardFields::decode(decoder), decoder.optionalStringList("proposedAnswers")};
}

}  // namespace

std::optional<ChatAPIRequest> ChatAPIRequest::decode(const QByteArray& body) {
    return decodeRequest(RequestBodyDecoder::fromBody(body), readChatRequest);
}

std::optional<ChatAPIRequest> ChatAPIRequest::fromJson(const nlohmann::json& value) {
    return decodeRequest(RequestBodyDecoder::fromJson(value), readChatRequest);
}

ChatCardRequest ChatAPIRequest::toCard(const std::optional<CharacterFace>& speaker) const {
    // An absent list becomes an empty one, which offers free text only.
    return ChatCardRequest{toContent(speaker), proposedAnswers.value_or(QStringList())};
}
