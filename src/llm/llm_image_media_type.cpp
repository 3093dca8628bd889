/*
 * Picks an image media type from the leading bytes; input shorter than four bytes is treated as
 * PNG without any check.
 */
#include "llm/llm_image_media_type.h"

QString detectLLMImageMediaType(const QByteArray& bytes) {
    if (bytes.size() < 4)
        return QStringLiteral("image/png");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("GIF"))
        return QStringLiteral("image/gif");
    // WEBP needs twelve bytes, because its marker sits at offsets 8 to 11, after the RIFF header.
    if (bytes.startsWith("RIFF") && bytes.size() >= 12 && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return QStringLiteral("image/png");
}
