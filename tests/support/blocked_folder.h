#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// Puts a plain file where a folder belongs while the object lives (until
// release()), so nothing can be written in it, by root as by anyone: a full
// or read-only disk as the code under test meets it. A folder already there
// is moved aside meanwhile and comes back whole; the folders above are made
// as needed.
class BlockedFolder {
public:
    explicit BlockedFolder(const QString& path) : path_(path), aside_(path + QStringLiteral(".blocked")) {
        moved_ = QFileInfo(path_).isDir();
        if (moved_)
            EXPECT_TRUE(QDir().rename(path_, aside_)) << path_.toStdString();
        else
            QDir().mkpath(QFileInfo(path_).path());
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path_.toStdString();
    }
    ~BlockedFolder() { release(); }
    BlockedFolder(const BlockedFolder&) = delete;
    BlockedFolder& operator=(const BlockedFolder&) = delete;

    void release() {
        if (released_)
            return;
        released_ = true;
        EXPECT_TRUE(QFile::remove(path_)) << path_.toStdString();
        if (moved_)
            EXPECT_TRUE(QDir().rename(aside_, path_)) << path_.toStdString();
    }

private:
    QString path_;
    QString aside_;
    bool moved_ = false;
    bool released_ = false;
};
