/*
 * Declares the History tab widget, which parents its avatar cache, thread model and list, and lets
 * callers reach the model, list and avatars through accessors.
 */
#pragma once

#include <QUuid>
#include <QWidget>

class BottomScroller;
class CharacterStore;
class FaceAvatars;
class FilterMenuButton;
class HistoryStore;
class HistoryThreadModel;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;

// The History tab: the recorded messages as a chat thread grouped by day,
// narrowed to one character and searched, each bubble's text copyable.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryView(CharacterStore* characterStore, HistoryStore* historyStore = nullptr,
                         QWidget* parent = nullptr);

    HistoryThreadModel* thread() const { return model_; }
    QListView* list() const { return list_; }
    FaceAvatars* avatars() const { return avatars_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* header();
    QWidget* searchField(QWidget* parent);
    QWidget* emptyState();
    void storeChanged();
    void applyFilter();
    void updateCount();

    // historyStore_ precedes model_ so it is already set when the initialiser list builds the
    // model from it.
    HistoryStore* historyStore_;
    FaceAvatars* avatars_;
    HistoryThreadModel* model_;
    // These stay null until the constructor and the header and search builders it calls set them.
    FilterMenuButton* characterMenu_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QListView* list_ = nullptr;
    QStackedLayout* content_ = nullptr;
    BottomScroller* scroller_ = nullptr;
    // The newest entry's id at the last store change, or a null QUuid when the history is empty.
    QUuid newestId_;
    bool shownOnce_ = false;
};
