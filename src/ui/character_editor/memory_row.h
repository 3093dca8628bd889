#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ClampedLabel;
class MemoryEditField;
class QHBoxLayout;

// One line of "memories.md" under its number: the text with a delete button,
// or, while it is being edited, a field with save and cancel buttons. The
// row only reports; its section decides.
class MemoryRow : public QWidget {
    Q_OBJECT
public:
    // `index` is the line's 0-based position; `editText` puts the row in
    // edit mode with that text in the field.
    MemoryRow(int index, const QString& text, const std::optional<QString>& editText, QWidget* parent = nullptr);
    // An edit whose line is gone from the file: marked as new, since saving
    // adds it.
    static MemoryRow* detachedEdit(const QString& editText);

    // -1 for a detached edit.
    int index() const { return index_; }
    // Null in edit mode.
    ClampedLabel* textView() const { return textView_; }
    // Null outside edit mode.
    MemoryEditField* editField() const { return editField_; }

signals:
    void editRequested(int index);
    void deleteRequested(int index);
    void editTextChanged(const QString& text);
    void saveRequested();
    void cancelRequested();

private:
    MemoryRow(int index, const QString& number, QWidget* parent);
    void showText(const QString& text);
    void showEditor(const QString& editText);

    int index_;
    QHBoxLayout* row_ = nullptr;
    ClampedLabel* textView_ = nullptr;
    MemoryEditField* editField_ = nullptr;
};
