#pragma once

#include <QByteArray>
#include <optional>

class QMimeData;

// The image on the clipboard as PNG bytes, for pasting into cards.
namespace ClipboardImage {

// TIFF is re-encoded as PNG; PNG is handed on as it is; any other image the
// clipboard offers is encoded as PNG. Nothing when no image is there, or
// when the image to decode claims a canvas too large to hold.
std::optional<QByteArray> pngFrom(const QMimeData* mime);

std::optional<QByteArray> png();

}  // namespace ClipboardImage
