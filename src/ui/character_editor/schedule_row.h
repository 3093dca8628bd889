#pragma once

#include "triggers/character_trigger_config.h"

#include <QUuid>
#include <QWidget>

class QLineEdit;

// One time of day of a scheduled rule: the time, its context and a remove
// button. A time that is not "HH:mm" is marked, with the reason as tooltip.
class ScheduleRow : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleRow(const ScheduleEntry& entry, QWidget* parent = nullptr);

    const QUuid& id() const { return id_; }
    bool isMarked() const { return marked_; }

signals:
    void timeEdited(const QUuid& id, const QString& time);
    void contextEdited(const QUuid& id, const QString& context);
    void removeRequested(const QUuid& id);

private:
    void mark(const QString& time);

    QUuid id_;
    QLineEdit* time_;
    bool marked_ = false;
};
