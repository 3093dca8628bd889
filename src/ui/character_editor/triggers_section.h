#pragma once

#include "triggers/character_trigger_config.h"

#include <QUuid>
#include <QWidget>

class CardList;
class CharacterEditorState;
class SliderBlock;
class ToggleSwitch;
class TriggerSaveRow;

// Whether the character is active, its startup greeting and its trigger
// rules. "Character active", the greeting, the delay and every removal are
// written at once; added rules, times, fields and interval sliders wait for
// "Save Triggers". Agents restart after "Character active" and "Save
// Triggers" only. While a time of day is unreadable every write is refused
// with the reason.
class TriggersSection : public QWidget {
    Q_OBJECT
public:
    explicit TriggersSection(CharacterEditorState& state, QWidget* parent = nullptr);

private:
    QWidget* activeBlock();
    QWidget* greetingBlock();
    QWidget* rulesBlock();
    void setActive(bool on);
    void setGreeting(bool on);
    void addRule(TriggerConfig::TriggerType type);
    void addCard(const TriggerConfig& rule);
    void removeRule(const QUuid& id);
    void write();

    CharacterEditorState& state_;
    ToggleSwitch* active_ = nullptr;
    SliderBlock* delay_ = nullptr;
    CardList* rules_ = nullptr;
    TriggerSaveRow* saveRow_ = nullptr;
};
