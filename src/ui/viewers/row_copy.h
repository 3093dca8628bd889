#pragma once

#include <QModelIndex>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QListView;

// Puts a row's text, exactly as recorded, on the clipboard: from the row's
// context menu ("Copy") and with the copy shortcut on the current row. Rows
// without a text offer nothing.
class RowCopy : public QObject {
public:
    using TextOf = std::function<std::optional<QString>(const QModelIndex&)>;

    RowCopy(QListView* list, TextOf textOf);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copy(const QModelIndex& index) const;
    void showMenu(const QPoint& position);

    QListView* list_;
    TextOf textOf_;
};
