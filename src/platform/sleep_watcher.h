#pragma once

#include <QObject>

// Tells when the machine wakes from suspend, from logind's PrepareForSleep
// signal on the system bus. Without a system bus it stays silent.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(QObject* parent = nullptr);

signals:
    void didWake();

private slots:
    void prepareForSleep(bool goingToSleep);
};
