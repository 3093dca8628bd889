/*
 * Fills a card from a speaker's face; imageURL stays absent, so only the face bytes can show.
 */
#include "overlay/card_content.h"

CardContent CardContent::spokenBy(const CharacterFace& speaker, const QString& message) {
    return CardContent{
        .name = speaker.name,
        .message = message,
        .nameColorHex = speaker.accentHex,
        .accentHex = speaker.accentHex,
        .imageData = speaker.image,
    };
}
