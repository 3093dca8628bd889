#pragma once

#include <QObject>

class QListView;
class QPropertyAnimation;

// Brings a list's last row to its bottom edge once the list has laid out the
// rows that just arrived, so a burst of rows scrolls once. The scroll eases
// out over 0.15 s unless it is asked to jump.
class BottomScroller : public QObject {
public:
    explicit BottomScroller(QListView* list);

    void scrollToLastRow(bool animated = true);

private:
    void scrollNow(bool animated);

    QListView* list_;
    QPropertyAnimation* animation_;
    bool pending_ = false;
};
