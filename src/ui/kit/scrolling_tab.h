#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A tab whose blocks stack in one scrolling column, 24 px apart and from
// the edges. The wheel scrolls the column, not the controls it passes.
class ScrollingTab : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollingTab(QWidget* parent = nullptr);

protected:
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};
