#pragma once

#include <QString>

#include <variant>

// An exclusive flock(2) on a file in a folder of the user's own, held until
// the object goes. The kernel lets go of it when the process ends, a crash
// included, so no lock outlives its holder.
class FileLock {
public:
    enum class Attempt {
        Taken,
        // Another holder keeps it.
        Held,
    };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock unless another holder keeps it, without waiting; why
    // not when no lock can be had at all. A symbolic link in the file's place
    // is not followed.
    std::variant<Attempt, QString> tryLock();

private:
    QString path_;
    int descriptor_ = -1;
};
