#pragma once

#include <QWidget>

class CharacterEditorState;
class QLabel;

// The row that ends the trigger and conversation sections: why the last
// write was refused, and the save button, which writes the whole working
// copy and restarts the agents. The sections' at-once writes go through it
// too, so a refusal always shows where the user looks for it.
class TriggerSaveRow : public QWidget {
    Q_OBJECT
public:
    TriggerSaveRow(CharacterEditorState& state, const QString& buttonText, QWidget* parent = nullptr);

    // True when written; otherwise the reason is shown.
    bool write();
    void writeAndRestart();
    void showRefusal(const QString& reason);

private:
    CharacterEditorState& state_;
    QLabel* refusal_;
};
