#pragma once

#include "core/data_file_reader.h"

// Reads one face image file: a stored face, or one the user picked. A face
// is held in memory whole, so the file must be a regular one of a face's size.
class FaceFileReader {
public:
    static constexpr qint64 maxBytes = 20LL * 1024 * 1024;

    static DataFileReader::Result read(const QString& path) { return DataFileReader::read(path, maxBytes); }
};
