#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

// A data file that reading whole would hang on or drown in.
enum class HostileFile { fifo, linkToZero, oversized };

// Larger than the limit of every data file, and sparse, so it costs no disk.
inline constexpr qint64 oversizedFileBytes = 256LL * 1024 * 1024 + 1;

// Also a valid test name.
inline std::string hostileFileName(HostileFile kind) {
    switch (kind) {
        case HostileFile::fifo:
            return "Fifo";
        case HostileFile::linkToZero:
            return "LinkToDevZero";
        case HostileFile::oversized:
            return "Oversized";
    }
    return {};
}

inline void makeHostileFile(HostileFile kind, const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    switch (kind) {
        case HostileFile::fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            return;
        case HostileFile::linkToZero:
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
            return;
        case HostileFile::oversized: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(oversizedFileBytes));
            return;
        }
    }
}
