#pragma once

#include <QWidget>

#include <memory>

class Character;
class CharacterEditorState;
class QLabel;
class QLineEdit;
class QPushButton;

// Buttons that make the character think or talk at once. The section only
// asks, through the process-wide test notifier; the app shell does the work
// and nothing comes back here. Nothing is written to disk.
class TestCharacterSection : public QWidget {
    Q_OBJECT
public:
    explicit TestCharacterSection(CharacterEditorState& state, QWidget* parent = nullptr);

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
    QLineEdit* triggerText_ = nullptr;
    QPushButton* testNow_ = nullptr;
    QPushButton* testConversation_ = nullptr;
    QLabel* conversationNote_ = nullptr;
};
