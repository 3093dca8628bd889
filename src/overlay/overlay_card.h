#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

struct CardContent;

// What one notch card shows. Views key their reveal and typing on `id`, so a
// new card starts over even when its text is the same.
struct OverlayCard {
    QUuid id;
    QString name;
    QColor nameColor;
    QString message;
    // Only http and https; anything else is dropped when the card is built.
    std::optional<QUrl> imageURL;
    // A still image given as one (the startup and test cards).
    std::optional<QImage> image;
    // The bytes as received; the views decode them off the main thread.
    std::optional<QByteArray> imageData;
    QColor accentColor;
    // Carried with the card; placement of the image is the views' choice.
    double imagePosition = 0.5;

    // Name colour from the first present of `nameColorHex`, `accentHex` and
    // the default text colour; accent from `accentHex`, else the default accent.
    static OverlayCard fromContent(const CardContent& content, double imagePosition);

    // The startup and test cards: one colour for name and accent.
    static OverlayCard fromSettings(const QString& name, const QString& colorHex, const QString& message,
                                    const std::optional<QImage>& image);
};
