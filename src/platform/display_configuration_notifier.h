#pragma once

#include <QObject>

class QScreen;

// One process-wide signal for every change of the screen set or of a screen's
// geometry. A single physical change may arrive as several signals; receivers
// must tolerate repeats.
class DisplayConfigurationNotifier : public QObject {
    Q_OBJECT
public:
    static DisplayConfigurationNotifier& shared();

signals:
    void displayConfigurationChanged();

private:
    DisplayConfigurationNotifier();
    void watch(QScreen* screen);
};
