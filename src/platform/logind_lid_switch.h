#pragma once

#include "platform/lid_switch.h"

#include <QObject>

// logind's LidClosed property on the system bus, readable without
// privileges. Asked asynchronously, so the main thread never waits for the
// bus: isClosed() answers with the last reply (open until one came), and
// changed() follows a reply that differs. Without a system bus the lid
// counts as open.
class LogindLidSwitch : public QObject, public LidSwitch {
    Q_OBJECT
public:
    explicit LogindLidSwitch(QObject* parent = nullptr);

    bool isClosed() const override { return closed_; }
    // Asks logind again; the answer comes later.
    void refresh();

signals:
    void changed();

private:
    bool closed_ = false;
};
