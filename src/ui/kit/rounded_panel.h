#pragma once

#include <QColor>
#include <QWidget>

// A widget on a filled rounded rectangle: the cards, code blocks and rows of
// the settings tabs. The fill may change, as a row's does when it opens.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(const QColor& fill, qreal radius, QWidget* parent = nullptr);

    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    qreal radius_;
};
