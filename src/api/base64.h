#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Strict standard Base64: padded to a multiple of four; any other character,
// a line break included, gives no data rather than what a lenient decoder
// would salvage.
std::optional<QByteArray> decodeBase64(const QString& text);
