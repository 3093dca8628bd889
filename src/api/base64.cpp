/*
 * Refuses a length that is not a multiple of four before Qt's aborting decoder runs, so unpadded
 * text gives no data.
 */
#include "api/base64.h"

std::optional<QByteArray> decodeBase64(const QString& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}
