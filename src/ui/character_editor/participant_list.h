#pragma once

#include <QStringList>
#include <QWidget>

class CharacterStore;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The participants of one conversation in the order they were added, each
// with a remove button, and a menu offering the store's characters not yet
// taking part. Below two participants a hint says what the conversation
// still needs, since the engine does not run it.
class ParticipantList : public QWidget {
    Q_OBJECT
public:
    ParticipantList(CharacterStore* store, const QStringList& names, QWidget* parent = nullptr);

    const QStringList& names() const { return names_; }

signals:
    void changed(const QStringList& names);

private:
    void showNames();
    void refreshMenu();
    void addRow(int index);
    void edit(const std::function<void()>& change);

    CharacterStore* store_;
    QStringList names_;
    QVBoxLayout* rows_;
    QLabel* hint_;
    QToolButton* add_;
    QMenu* menu_;
};
