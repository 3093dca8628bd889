#pragma once

#include <QByteArray>
#include <QString>

// The media type of encoded image bytes from their leading magic bytes;
// anything unrecognised is sent as PNG.
QString detectLLMImageMediaType(const QByteArray& bytes);
