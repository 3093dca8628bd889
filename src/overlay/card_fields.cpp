/*
 * Reads the shared card fields through the decoder; a bad field only marks the decoder failed, so
 * callers check it afterwards.
 */
#include "overlay/card_fields.h"

#include "overlay/request_body_decoder.h"

CardFields CardFields::decode(RequestBodyDecoder& decoder) {
    // Both "imageURL" and "imageUrl" are accepted for the image address.
    return CardFields{
        .title = decoder.optionalString({"title"}),
        .name = decoder.optionalString({"name"}),
        .nameColor = decoder.optionalString({"nameColor"}),
        .message = decoder.requiredString("message"),
        .imageURL = decoder.optionalString({"imageURL", "imageUrl"}),
        .imageBase64 = decoder.optionalString({"imageBase64"}),
        .accentHex = decoder.optionalString({"accentHex"}),
        .character = decoder.optionalString({"character"}),
        .face = decoder.optionalString({"face"}),
    };
}
