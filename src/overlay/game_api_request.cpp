/*
 * Turns a request body or already-parsed JSON into a GameAPIRequest by one path: both entry points
 * build a RequestBodyDecoder and share fromDecoder().
 */
#include "overlay/game_api_request.h"

#include "overlay/request_body_decoder.h"

namespace {

std::optional<GameAPIRequest> fromDecoder(std::optional<RequestBodyDecoder> decoder) {
    // An empty decoder yields no request, and no field is read.
    if (!decoder)
        return std::nullopt;
    GameAPIRequest request{
        .game = decoder->requiredString("game"),
        .hangmanMode = decoder->optionalString({"hangmanMode"}),
        .hangmanWord = decoder->optionalString({"hangmanWord"}),
        .accentHex = decoder->optionalString({"accentHex"}),
        .character = decoder->optionalString({"character"}),
        .face = decoder->optionalString({"face"}),
    };
    // Failure is checked only after every field has been read, so any read that marked the decoder
    // failed drops the whole request.
    if (decoder->failed())
        return std::nullopt;
    return request;
}

}  // namespace

std::optional<GameAPIRequest> GameAPIRequest::decode(const QByteArray& body) {
    return fromDecoder(RequestBodyDecoder::fromBody(body));
}

std::optional<GameAPIRequest> GameAPIRequest::fromJson(const nlohmann::json& value) {
    return fromDecoder(RequestBodyDecoder::fromJson(value));
}
