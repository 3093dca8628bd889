#pragma once

#include <QPlainTextEdit>

// The field of a memory being edited: wraps its text and grows from one to
// five lines, then scrolls. Enter submits, with or without Shift: a memory is
// one line, so a line break has nothing to mean.
class MemoryEditField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maximumLines = 5;

    explicit MemoryEditField(const QString& text, QWidget* parent = nullptr);

    // Text lines shown without scrolling.
    int visibleLines() const;

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int wrappedLines() const;
    void fitHeight();
};
