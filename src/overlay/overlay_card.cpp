#include "overlay/overlay_card.h"

#include "core/base64.h"

#include "overlay/chat_api_request.h"
#include "overlay/overlay_api_request.h"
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

template <typename Request>
OverlayCard cardFromRequest(const Request& request, double imagePosition) {
    OverlayCard card;
    card.id = QUuid::createUuid();
    card.name = request.name.value_or(request.title.value_or(QString()));
    card.nameColor = Color::fromHex(request.nameColor.value_or(request.accentHex.value_or(Color::defaultTextHex)));
    card.message = request.message;
    if (request.imageBase64)
        card.imageData = decodeBase64(*request.imageBase64);
    card.imageURL = webURL(request.imageURL);
    card.accentColor = Color::fromHex(request.accentHex.value_or(Color::defaultAccentHex));
    card.imagePosition = imagePosition;
    return card;
}

}  // namespace

OverlayCard OverlayCard::fromRequest(const OverlayAPIRequest& request, double imagePosition) {
    return cardFromRequest(request, imagePosition);
}

OverlayCard OverlayCard::fromRequest(const ChatAPIRequest& request, double imagePosition) {
    return cardFromRequest(request, imagePosition);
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
