/*
 * Builds OverlayCard values from two sources. Received content gets colour fallbacks and keeps its
 * image link only when it is a usable web address. Settings give the startup and test cards, where
 * one colour serves both name and accent. Every card gets a fresh random id, however alike its
 * text.
 */
#include "overlay/overlay_card.h"

#include "overlay/card_content.h"
#include "state/color.h"

namespace {

std::optional<QUrl> webURL(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

}  // namespace

OverlayCard OverlayCard::fromContent(const CardContent& content, double imagePosition) {
    OverlayCard card;
    card.id = QUuid::createUuid();
    card.name = content.name;
    card.nameColor = Color::fromHex(content.nameColorHex.value_or(content.accentHex.value_or(Color::defaultTextHex)));
    card.message = content.message;
    card.imageData = content.imageData;
    card.imageURL = webURL(content.imageURL);
    card.accentColor = Color::fromHex(content.accentHex.value_or(Color::defaultAccentHex));
    card.imagePosition = imagePosition;
    return card;
}

OverlayCard OverlayCard::fromSettings(const QString& name, const QString& colorHex, const QString& message,
                                      const std::optional<QImage>& image) {
    OverlayCard card;
    card.id = QUuid::createUuid();
    card.name = name;
    card.nameColor = Color::fromHex(colorHex);
    card.message = message;
    card.image = image;
    card.accentColor = card.nameColor;
    return card;
}
