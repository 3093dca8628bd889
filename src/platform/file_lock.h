#pragma once

#include <QString>

#include <optional>

// An exclusive flock(2) on a file in a folder of the user's own, held until
// the object goes. The kernel lets go of it when the process ends, a crash
// included, so no lock outlives its holder.
class FileLock {
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting up to `timeoutMs` while another holder keeps
    // it; why not when it could not. A symbolic link in the file's place is
    // not followed.
    std::optional<QString> lock(int timeoutMs);

private:
    QString path_;
    int descriptor_ = -1;
};
