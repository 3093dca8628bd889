/*
 * Decodes a one-way card request from a raw body or from parsed JSON through one shared builder.
 * The request is rejected as a whole when any field read fails.
 */
#include "overlay/overlay_api_request.h"

#include "overlay/request_body_decoder.h"

namespace {

std::optional<OverlayAPIRequest> fromDecoder(std::optional<RequestBodyDecoder> decoder) {
    if (!decoder)
        return std::nullopt;
    OverlayAPIRequest request{
        .title = decoder->optionalString({"title"}),
        .name = decoder->optionalString({"name"}),
        .nameColor = decoder->optionalString({"nameColor"}),
        .message = decoder->requiredString("message"),
        .imageURL = decoder->optionalString({"imageURL", "imageUrl"}),
        .imageBase64 = decoder->optionalString({"imageBase64"}),
        .accentHex = decoder->optionalString({"accentHex"}),
        .expanded = decoder->optionalBool("expanded"),
        .character = decoder->optionalString({"character"}),
        .face = decoder->optionalString({"face"}),
    };
    // As with the game request, all reads happen first and a single failure check follows them, so
    // one bad field discards the fields that did decode.
    if (decoder->failed())
        return std::nullopt;
    return request;
}

}  // namespace

std::optional<OverlayAPIRequest> OverlayAPIRequest::decode(const QByteArray& body) {
    return fromDecoder(RequestBodyDecoder::fromBody(body));
}

std::optional<OverlayAPIRequest> OverlayAPIRequest::fromJson(const nlohmann::json& value) {
    return fromDecoder(RequestBodyDecoder::fromJson(value));
}
