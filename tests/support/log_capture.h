#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Records what the code under test writes to the system log while it lives,
// so tests can check that a failure was logged (and logged once).
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) { current() = this; }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Messages of `type` in a category ending with `category`.
    QStringList messages(QtMsgType type, const QString& category) const {
        QStringList found;
        for (const Line& line : lines_) {
            if (line.type == type && line.category.endsWith(category))
                found.append(line.message);
        }
        return found;
    }

    QStringList errors(const QString& category) const { return messages(QtCriticalMsg, category); }
    QStringList infos(const QString& category) const { return messages(QtInfoMsg, category); }

private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (LogCapture* capture = current())
            capture->lines_.append({type, QString::fromUtf8(context.category), message});
    }

    QtMessageHandler previous_;
    QList<Line> lines_;
};
