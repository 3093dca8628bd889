#pragma once

#include <QLineEdit>

#include <limits>

// A field for a whole number from 1 up, in the user's locale (digit grouping
// allowed). Each valid edit is committed at once; any other text is marked
// and commits nothing, so the setting keeps its value.
class WholeNumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit WholeNumberField(QWidget* parent = nullptr);

    // Shows `value` unless the user is typing in the field.
    void setValue(qint64 value);
    bool isMarked() const { return marked_; }
    // The largest number committed; above it the text is marked.
    void setMaximum(qint64 maximum) { maximum_ = maximum; }

signals:
    void committed(qint64 value);

private:
    void parse(const QString& text);
    void setMarked(bool marked);

    bool marked_ = false;
    qint64 maximum_ = std::numeric_limits<qint64>::max();
};
