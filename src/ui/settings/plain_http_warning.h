#pragma once

#include <QLabel>

// Shown under an address field while the address is plain http to a host
// other than this machine: what is sent there travels unencrypted.
class PlainHttpWarning : public QLabel {
    Q_OBJECT
public:
    explicit PlainHttpWarning(QWidget* parent = nullptr);

    void check(const QString& address);
};
