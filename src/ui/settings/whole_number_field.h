#pragma once

#include <QLineEdit>

#include <limits>
#include <optional>

// A field for a whole number from 1 up, in the user's locale (digit grouping
// allowed). The text is marked while it is not such a number. An edit is
// committed when the user presses Return or leaves the field, never at each
// keystroke: the numbers typed on the way to the one meant are not settings.
// Marked text commits nothing, so the setting keeps its value.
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
    std::optional<qint64> parse(const QString& text) const;
    void commit();
    void setMarked(bool marked);

    bool marked_ = false;
    // Typed since the last commit.
    bool edited_ = false;
    qint64 maximum_ = std::numeric_limits<qint64>::max();
};
