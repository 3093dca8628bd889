/*
 * Decodes POST /game bodies, from raw bytes or an already parsed JSON value, with one shared
 * reader that requires a string game and takes every other field as an optional string.
 */
#include "api/game_api_request.h"

#include "api/request_body_decoder.h"

namespace {

GameAPIRequest readGameRequest(RequestBodyDecoder& decoder) {
    // Designated initialisers run in the order written, so the decoder reads the fields in the
    // order listed here.
    return GameAPIRequest{
        .game = decoder.requiredString("game"),
        .hangmanMode = decoder.optionalString({"hangmanMode"}),
        .hangmanWord = decoder.optionalString({"hangmanWord"}),
        .accentHex = decoder.optionalString({"accentHex"}),
        .character = decoder.optionalString({"character"}),
        .face = decoder.optionalString({"face"}),
    };
}

}  // namespace

std::optional<GameAPIRequest> GameAPIRequest::decode(const QByteArray& body) {
    return decodeRequest(RequestBodyDecoder::fromBody(body), readGameRequest);
}

std::optional<GameAPIRequest> GameAPIRequest::fromJson(const nlohmann::json& value) {
    return decodeRequest(RequestBodyDecoder::fromJson(value), readGameRequest);
}
