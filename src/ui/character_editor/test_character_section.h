#pragma once

#include "ui/character_editor/character_test_triggers.h"

#include <QWidget>

#include <memory>

class Character;
class CharacterEditorState;
class QLabel;
class QLineEdit;
class QPushButton;

// Buttons that make the character think or talk at once. The section only
// asks, through the triggers it was handed; the agents do the work and
// nothing comes back here. Nothing is written to disk.
class TestCharacterSection : public QWidget {
    Q_OBJECT
public:
    TestCharacterSection(CharacterEditorState& state, CharacterTestTriggers triggers, QWidget* parent = nullptr);

    // One think cycle with the typed context; nothing when it is blank.
    void fireTestTrigger();
    // A short chat with the next available character; nothing without one.
    void fireTestConversation();

private:
    QWidget* triggerField();
    QWidget* buttonRow();
    QString triggerContext() const;
    // The first character of the store, in its order, named otherwise.
    std::shared_ptr<Character> conversationPartner() const;
    void updateTestNow();
    void updateConversation();

    CharacterEditorState& state_;
    CharacterTestTriggers triggers_;
    QLineEdit* triggerText_ = nullptr;
    QPushButton* testNow_ = nullptr;
    QPushButton* testConversation_ = nullptr;
    QLabel* conversationNote_ = nullptr;
};
