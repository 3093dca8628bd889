#pragma once

#include "triggers/character_trigger_config.h"
#include "ui/kit/rounded_panel.h"

#include <QUuid>

class CardList;

// The card of one trigger rule: its kind, a delete button, and either the
// interval sliders of a random rule or the times of a scheduled one. Edits
// go straight into the rule inside `config`, found by its id.
class TriggerRuleCard : public RoundedPanel {
    Q_OBJECT
public:
    TriggerRuleCard(CharacterTriggerConfig& config, const TriggerConfig& rule, QWidget* parent = nullptr);

    const QUuid& id() const { return id_; }

signals:
    void removeRequested(const QUuid& id);
    // A time left the rule; removals are written at once.
    void timeRemoved();

private:
    TriggerConfig* rule();
    static QWidget* badge(TriggerConfig::TriggerType type);
    QWidget* randomControls(const TriggerConfig& rule);
    QWidget* scheduledControls(const TriggerConfig& rule);
    void addRow(const ScheduleEntry& entry);
    void addTime();
    void removeTime(const QUuid& entryId);
    ScheduleEntry* scheduleEntry(const QUuid& entryId);

    CharacterTriggerConfig& config_;
    QUuid id_;
    CardList* times_ = nullptr;
};
