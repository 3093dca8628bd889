#pragma once

#include "core/json.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QString>
#include <QTimer>

#include <functional>
#include <stdexcept>

// Writes `value` as ~/.zuvapp/<name> under a test's temporary home.
inline void writeDataFile(const QString& home, const QString& name, const nlohmann::json& value) {
    const QString path = home + QStringLiteral("/.zuvapp/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(QByteArray::fromStdString(value.dump()));
}

// Points the local time zone at `zone` for the lifetime of the object.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) : previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone() {
        if (previous_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    QByteArray previous_;
};

// Opens the context menu of `row` in `list` as a right click does and, from a
// timer while the menu's event loop runs, lets `meanwhile` change the model,
// then chooses "Copy". The clipboard holds `before` unless Copy put a text.
inline QString copyWhileMenuIsOpen(QListView* list, int row, const std::function<void()>& meanwhile,
                                   const QString& before = QStringLiteral("clipboard before")) {
    QApplication::clipboard()->setText(before);
    const QPoint position = list->visualRect(list->model()->index(row, 0)).center();
    QTimer::singleShot(50, list, [list, meanwhile] {
        auto* menu = list->findChild<QMenu*>();
        meanwhile();
        if (!menu)
            return;
        menu->actions().first()->trigger();
        menu->close();
    });
    emit list->customContextMenuRequested(position);
    return QApplication::clipboard()->text();
}
