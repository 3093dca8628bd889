#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// Puts the shipped `zuv` companion where terminals find it: in the user's own
// ~/.local/bin without elevation, or for all users through pkexec. A copy
// counts as installed only when its bytes are the shipped companion's.
class CompanionInstaller {
public:
    enum class State { notInstalled, installed, another };
    struct Status {
        State state = State::notInstalled;
        // Where the installed or the other file is.
        QString path;
    };

    static inline const QString systemTarget = QStringLiteral("/usr/local/bin/zuv");

    CompanionInstaller(QString source, QString userTarget = defaultUserTarget());

    // ~/.local/bin/zuv.
    static QString defaultUserTarget();

    const QString& source() const { return source_; }
    const QString& userTarget() const { return userTarget_; }

    // The files are read on a worker thread.
    QCoro::Task<Status> check() const;
    // Written beside the target and renamed over it, so a failure leaves the
    // old file as it was. Returns why it failed.
    QCoro::Task<std::optional<QString>> install() const;
    // pkexec asks for the administrator's password; returns why it failed.
    QCoro::Task<std::optional<QString>> installForAllUsers() const;

    // The argument vector given to pkexec.
    QStringList systemInstallArguments() const;
    // The same for a terminal, the source quoted as one shell word.
    QString terminalCommand() const;
    // Whether the folder of the user's copy is on PATH.
    bool isUserFolderOnPath() const;

private:
    QString source_;
    QString userTarget_;
};
