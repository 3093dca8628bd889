#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the real app binary in a private home: its own settings, data folder
// and runtime directory, a free API port, onboarding done and no startup card
// unless a test says otherwise. The virtual X server of `make test` is its
// display.
class AppLauncher {
public:
    AppLauncher();
    ~AppLauncher();
    AppLauncher(const AppLauncher&) = delete;
    AppLauncher& operator=(const AppLauncher&) = delete;

    // "overlay.<key>" values written into the settings file before start.
    void setSetting(const QString& key, const QString& value) { settings_[key] = value; }
    // Another X server than the test's own for the app and its commands.
    void setDisplay(const QString& display) { display_ = display; }
    // A variable set for the app and its commands on top of the test's own:
    // a runtime directory of its own, a preloaded library.
    void setEnvironmentVariable(const QString& name, const QString& value) { extraEnvironment_.insert(name, value); }

    // Starts the app and waits until its API answers /health.
    bool start(int timeoutMs = 20000);
    // Starts the app without waiting for it.
    void launch();
    // Starts another copy of the app in the same home, with the app's
    // environment, as a second launch or a desktop entry's action does.
    void launchCopy(QProcess& copy, const QStringList& arguments = {}) const;
    // True once the app's port answers /health while `copy` still runs.
    bool waitUntilServing(QProcess& copy, int timeoutMs = 20000) const;
    void stop();

    quint16 port() const { return port_; }
    QString home() const { return home_.path(); }
    QString dataPath(const QString& relative) const;
    QProcessEnvironment environment() const;
    QProcess& process() { return app_; }
    QByteArray output();

    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // The real `zuv` with "--port" appended; waits up to `timeoutMs`.
    Run zuv(const QStringList& arguments, int timeoutMs = 10000) const;
    // Starts `zuv` without waiting, for long polls.
    QProcess* startZuv(const QStringList& arguments) const;
    // One raw HTTP exchange on the app's port.
    QByteArray http(const QByteArray& request, int timeoutMs = 5000) const;
    // Another command with the app's environment (xdotool, xwininfo, …).
    Run command(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;

    static QString buildPath(const QString& relative);
    static quint16 freePort();

private:
    void writeSettings() const;

    QTemporaryDir home_;
    QMap<QString, QString> settings_;
    QString display_;
    QProcessEnvironment extraEnvironment_;
    quint16 port_ = 0;
    QProcess app_;
    QByteArray output_;
};
