#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class AppSettings;

// The trusted command prefixes, one per line, stored on every change. While
// the user types, the text is theirs: the field is rewritten only when it
// does not have focus, and a prefix added meanwhile (an approval answered
// "Yes, always") is appended, so the next keystroke keeps it.
class TrustedCommandsEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TrustedCommandsEditor(AppSettings* settings, QWidget* parent = nullptr);

    // Lines trimmed of blanks, empty ones dropped; order and repeats kept.
    static QStringList parse(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void store();
    void follow();
    void showStored();
    void append(const QStringList& prefixes);
    void fitHeight();

    AppSettings* settings_;
    bool storing_ = false;
    bool showing_ = false;
};
