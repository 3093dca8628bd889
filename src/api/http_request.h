#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <variant>

// One complete HTTP request as the local API reads it: the request line's
// method and path, the headers that decide whether a browser page may reach
// us, and the body bytes.
struct HTTPRequest {
    enum class Error { invalidRequest, malformedRequestLine };

    QString method;
    QString path;
    QList<QByteArray> hosts;
    QList<QByteArray> origins;
    QByteArray body;

    // What ends a line of the head, and the head itself.
    static constexpr QByteArrayView lineEnd{"\r\n"};
    static constexpr QByteArrayView headEnd{"\r\n\r\n"};

    // Everything after the first blank line is the body; a request without a
    // blank line is all head.
    static std::variant<HTTPRequest, Error> parse(const QByteArray& request);

    // A Host header value naming this machine's loopback interface, with or
    // without a port.
    static bool isLoopbackHost(QByteArrayView host);
    // An http or https origin on a loopback host.
    static bool isLoopbackOrigin(QByteArrayView origin);
};
