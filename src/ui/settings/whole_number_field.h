#pragma once

#include <QLineEdit>

// A field for a whole number within bounds. What the user types is reported
// only when it is such a number; anything else leaves the setting alone and
// marks the field until the text is valid again.
class WholeNumberField : public QLineEdit {
    Q_OBJECT
public:
    WholeNumberField(qint64 minimum, qint64 maximum, QWidget* parent = nullptr);

    // Shows a stored value; the field is not touched while the user edits it.
    void setValue(qint64 value);
    bool isMarked() const { return marked_; }

signals:
    void valueEdited(qint64 value);

private:
    void parse(const QString& text);
    void setMarked(bool marked);

    qint64 minimum_;
    qint64 maximum_;
    bool marked_ = false;
};
