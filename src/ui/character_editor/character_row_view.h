#pragma once

#include "ui/kit/rounded_panel.h"

#include <functional>
#include <memory>

class Character;
class QLabel;
class ToggleSwitch;

// One character of the Characters tab: its enable switch, and a button that
// selects it showing its accent, name and face count. The switch shows the
// `enabled` flag of the character's "triggers.json"; only a flip by the user
// writes the file.
class CharacterRowView : public RoundedPanel {
    Q_OBJECT
public:
    CharacterRowView(std::shared_ptr<Character> character, std::function<void()> onSelect,
                     std::function<void()> onAgentsChanged, QWidget* parent = nullptr);

    const std::shared_ptr<Character>& character() const { return character_; }
    void setSelected(bool selected);
    // Shows the flag as the file holds it, without writing anything.
    void reloadEnabled();

signals:
    // The user set the flag, and the file now holds it.
    void enabledSet(bool enabled);

private:
    void writeEnabled(bool enabled);
    void showCharacter();

    std::shared_ptr<Character> character_;
    std::function<void()> onAgentsChanged_;
    ToggleSwitch* switch_ = nullptr;
    QLabel* dot_ = nullptr;
    QLabel* faceCount_ = nullptr;
    QLabel* chevron_ = nullptr;
};
