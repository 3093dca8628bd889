/*
 * Decodes the POST /overlay body, from raw bytes or from JSON already parsed, through one shared
 * reader, so both paths accept the same fields and fail the same way, and turns a decoded request
 * into a one-way card for the overlay.
 */
#include "api/overlay_api_request.h"

#include "api/request_body_decoder.h"

namespace {

OverlayAPIRequest readOverlayRequest(RequestBodyDecoder& decoder) {
    return OverlayAPIRequest{CardFields::decode(decoder), decoder.optionalBool("expanded")};
}

}  // namespace

std::optional<OverlayAPIRequest> OverlayAPIRequest::decode(const QByteArray& body) {
    return decodeRequest(RequestBodyDecoder::fromBody(body), readOverlayRequest);
}

std::optional<OverlayAPIRequest> OverlayAPIRequest::fromJson(const nlohmann::json& value) {
    return decodeRequest(RequestBodyDecoder::fromJson(value), readOverlayRequest);
}

OneWayCardRequest OverlayAPIRequest::toCard(const std::optional<CharacterFace>& speaker) const {
    return OneWayCardRequest{toContent(speaker), expanded.value_or(true)};
}
