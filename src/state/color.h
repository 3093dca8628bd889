#pragma once

#include <QColor>
#include <QString>

// Colours travel through settings, requests and character files as "#RRGGBB"
// strings; these two conversions are the only way between text and QColor.
namespace Color {

inline constexpr QLatin1String defaultAccentHex{"#7FD6FF"};
// The cards' colours until the user picks others.
inline constexpr QLatin1String defaultTextHex{"#E8E8E8"};
inline constexpr QLatin1String defaultBorderHex{"#3A3A3A"};
inline constexpr QLatin1String defaultBackgroundHex{"#000000"};

// The colour given for any text that is not six characters once trimmed and
// stripped of "#": sRGB (0.5, 0.84, 1.0), close to but not the default accent.
QColor fallback();

// Reads the leading hexadecimal digits of the trimmed text without its "#"
// characters; the length alone decides between that value and the fallback,
// so "12345G" is a colour and "#FFF" is not.
QColor fromHex(const QString& hex);

// "#" and six upper-case digits; components are truncated, not rounded, and
// a colour without an RGB form gives black.
QString hexString(const QColor& color);

// `color` with its opacity scaled by `opacity`.
inline QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}  // namespace Color
