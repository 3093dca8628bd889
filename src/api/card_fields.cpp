/*
 * Reads the fields shared by card requests from a body and turns them into the card to show,
 * letting explicit fields override what a matched character supplies.
 */
#include "api/card_fields.h"

#include "api/base64.h"
#include "api/request_body_decoder.h"

CardFields CardFields::decode(RequestBodyDecoder& decoder) {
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

std::optional<QString> CardFields::speakerName(const std::optional<CharacterFace>& speaker) const {
    if (name)
        return name;
    if (speaker)
        return speaker->name;
    return std::nullopt;
}

CardContent CardFields::toContent(const std::optional<CharacterFace>& speaker) const {
    // With a speaker the card starts from the character; the colour and accent below replace its
    // values only when the body gives them.
    CardContent content = speaker ? CardContent::spokenBy(*speaker, message) : CardContent{.message = message};
    // Example: no name, a speaker named S and title T give S; without a speaker T; with neither an
    // empty string.
    content.name = speakerName(speaker).value_or(title.value_or(QString()));
    if (nameColor)
        content.nameColorHex = nameColor;
    if (accentHex)
        content.accentHex = accentHex;
    if (imageBase64)
        content.imageData = decodeBase64(*imageBase64);
    content.imageURL = imageURL;
    return content;
}
