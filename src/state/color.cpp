#include "state/color.h"

#include "core/text.h"

namespace {

int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Scans like a C hex scanner: optional 0x prefix, digits up to the first
// other character, 0 when none.
quint64 leadingHexValue(const QString& text) {
    qsizetype i = 0;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2]) >= 0)
        i = 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = (value << 4) | quint64(digit);
    }
    return value;
}

// Truncates a 16-bit channel to 8 bits the way value * 255 would, without the
// float error that turns 127/255 * 255 into 126.99.
int truncatedChannel(quint16 channel) {
    return int(quint32(channel) * 255u / 65535u);
}

}  // namespace

namespace Color {

QColor fallback() {
    return QColor::fromRgbF(0.5f, 0.84f, 1.0f);
}

QColor fromHex(const QString& hex) {
    QString digits = hex.trimmed();
    digits.remove(u'#');
    if (graphemeCount(digits) != 6)
        return fallback();
    const quint64 value = leadingHexValue(digits);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString hexString(const QColor& color) {
    const QRgba64 rgb = (color.isValid() ? color : QColor(Qt::black)).toRgb().rgba64();
    return QStringLiteral("#%1%2%3")
        .arg(truncatedChannel(rgb.red()), 2, 16, QChar(u'0'))
        .arg(truncatedChannel(rgb.green()), 2, 16, QChar(u'0'))
        .arg(truncatedChannel(rgb.blue()), 2, 16, QChar(u'0'))
        .toUpper();
}

}  // namespace Color
