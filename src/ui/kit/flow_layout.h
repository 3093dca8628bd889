#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right in rows, starting a new row where the
// next item would pass the right edge, so every item stays in sight however
// narrow the window; its height follows its width.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    // Removes every item and deletes the widgets they hold.
    void clear();

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside `rect` when `place` is set; returns the height
    // they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
};
