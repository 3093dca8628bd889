#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Turns the bytes of a server-sent-event body into events as they arrive;
// lines may be split anywhere across chunks, even inside a UTF-8 character.
class SSELineParser {
public:
    struct SSEEvent {
        std::optional<QString> event;
        QString data;
        bool operator==(const SSEEvent&) const = default;
    };

    // Appends the events completed by `chunk` to `out`.
    void feed(const QByteArray& chunk, std::vector<SSEEvent>& out);
    // The end of the body: pending data becomes a last event; an unfinished
    // last line is dropped.
    std::optional<SSEEvent> finish();

private:
    void handleLine(std::vector<SSEEvent>& out);

    QByteArray line_;
    std::optional<QString> eventName_;
    QString data_;
};
