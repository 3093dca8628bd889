#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// Plain text wrapped to the widget's width and cut to a number of lines, the
// last one ending in "…" when text is left over; a click anywhere on it is
// reported. QLabel wraps but cannot stop after a number of lines.
class ClampedLabel : public QWidget {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, int maximumLines, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // The lines drawn at `width`.
    QStringList shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    int maximumLines_;
};
