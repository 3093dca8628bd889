/*
 * Builds a chat request from a raw body or parsed JSON through one shared decoding path.
 */
#include "overlay/chat_api_request.h"

#include "overlay/request_body_decoder.h"

namespace {

// No decoder means the input was not usable at all, and no request results.
std::optional<ChatAPIRequest> fromDecoder(std::optional<RequestBodyDecoder> decoder) {
    if (!decoder)
        return std::nullopt;
    ChatAPIRequest request{
        .title = decoder->optionalString({"title"}),
        .name = decoder->optionalString({"name"}),
        .nameColor = decoder->optionalString({"nameColor"}),
        .message = decoder->requiredString("message"),
        .imageURL = decoder->optionalString({"imageURL", "imageUrl"}),
        .imageBase64 = decoder->optionalString({"imageBase64"}),
        .accentHex = decoder->optionalString({"accentHex"}),
        .proposedAnswers = decoder->optionalStringList("proposedAnswers"),
        .character = decoder->optionalString({"character"}),
        .face = decoder->optionalString({"face"}),
    };
    // Failure is checked once, after every field has been read, so any single bad field discards
    // the whole request.
    if (decoder->failed())
        return std::nullopt;
    return request;
}

}  // namespace

std::optional<ChatAPIRequest> ChatAPIRequest::decode(const QByteArray& body) {
    return fromDecoder(RequestBodyDecoder::fromBody(body));
}

std::optional<ChatAPIRequest> ChatAPIRequest::fromJson(const nlohmann::json& value) {
    return fromDecoder(RequestBodyDecoder::fromJson(value));
}
