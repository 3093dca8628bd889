/*
 * Splits one complete request into its request line, its Host and Origin headers and its body, and
 * checks whether those headers name the loopback interface. parse refuses invalid UTF-8, takes
 * method and path from the first two words of the request line and collects headers from the head
 * only. The server then uses isLoopbackHost and isLoopbackOrigin to refuse requests a browser page
 * on another site could send.
 */
#include "api/http_request.h"

#include <QStringList>

namespace {

// One to five ASCII digits; the empty text after a trailing colon is refused.
bool isPort(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Names are compared lower-cased and values trimmed; every Host and Origin line is kept, so
// repeated headers are all checked later, and lines without a colon are skipped.
void collectHeaders(QByteArrayView head, HTTPRequest& request) {
    const qsizetype firstLineEnd = head.indexOf(HTTPRequest::lineEnd);
    if (firstLineEnd < 0)
        return;
    head = head.sliced(firstLineEnd + HTTPRequest::lineEnd.size());
    while (!head.isEmpty()) {
        const qsizetype end = head.indexOf(HTTPRequest::lineEnd);
        const QByteArrayView line = end < 0 ? head : head.first(end);
        // The last line may lack a line end; it is taken whole and the loop stops.
        head = end < 0 ? QByteArrayView() : head.sliced(end + HTTPRequest::lineEnd.size());
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        if (name == "host")
            request.hosts.append(value);
        else if (name == "origin")
            request.origins.append(value);
    }
}

}  // namespace

std::variant<HTTPRequest, HTTPRequest::Error> HTTPRequest::parse(const QByteArray& data) {
    // Invalid UTF-8 anywhere, the body included, refuses the whole request.
    if (!QByteArrayView(data).isValidUtf8())
        return Error::invalidRequest;
    const qsizetype end = data.indexOf(HTTPRequest::headEnd);
    const QByteArrayView head = end < 0 ? QByteArrayView(data) : QByteArrayView(data).first(end);
    const qsizetype requestLineEnd = head.indexOf(HTTPRequest::lineEnd);
    const QString requestLine = QString::fromUtf8(requestLineEnd < 0 ? head : head.first(requestLineEnd));
    // Several spaces count as one; tabs are part of a word.
    const QStringList words = requestLine.split(u' ', Qt::SkipEmptyParts);
    // A request line holding only a method has one word and is refused; words after the path, such
    // as the version, are ignored.
    if (words.size() < 2)
        return Error::malformedRequestLine;

    HTTPRequest request;
    request.method = words[0];
    request.path = words[1];
    collectHeaders(head, request);
    if (end >= 0)
        request.body = data.sliced(end + HTTPRequest::headEnd.size());
    return request;
}

bool HTTPRequest::isLoopbackHost(QByteArrayView host) {
    QByteArrayView name = host;
    // Example: "[::1]:8080" keeps "[::1]" as the name and checks "8080" as the port; "[::1]x" is
    // refused.
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return false;
        name = host.first(close + 1);
        const QByteArrayView rest = host.sliced(close + 1);
        if (!rest.isEmpty() && !(rest.startsWith(':') && isPort(rest.sliced(1))))
            return false;
    } else if (const qsizetype colon = host.indexOf(':'); colon >= 0) {
        // Example: "localhost:80" gives the name "localhost" and the port "80".
        name = host.first(colon);
        if (!isPort(host.sliced(colon + 1)))
            return false;
    }
    const QByteArray lower = name.toByteArray().toLower();
    return lower == "127.0.0.1" || lower == "localhost" || lower == "[::1]";
}

bool HTTPRequest::isLoopbackOrigin(QByteArrayView origin) {
    for (const QByteArrayView scheme : {QByteArrayView("http://"), QByteArrayView("https://")}) {
        if (origin.size() > scheme.size() && origin.first(scheme.size()).toByteArray().toLower() == scheme)
            return isLoopbackHost(origin.sliced(scheme.size()));
    }
    return false;
}
