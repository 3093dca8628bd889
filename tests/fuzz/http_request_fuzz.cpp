// Feeds arbitrary bytes to the request framer in chunks of a size the input
// chooses, parses what it frames and its body as JSON, and checks that
// framing in pieces agrees with framing all at once.
#include "api/http_request.h"
#include "api/http_request_framer.h"
#include "core/json.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype maxRequestSize = 4096;

void check(bool condition) {
    if (!condition)
        std::abort();
}

void parse(const QByteArray& request) {
    const auto parsed = HTTPRequest::parse(request);
    if (const auto* result = std::get_if<HTTPRequest>(&parsed)) {
        check(!result->method.isEmpty() && !result->path.isEmpty());
        for (const QByteArray& host : result->hosts)
            HTTPRequest::isLoopbackHost(host);
        for (const QByteArray& origin : result->origins)
            HTTPRequest::isLoopbackOrigin(origin);
        // However deep a body nests, reading it and copying what was read
        // must not run out of stack.
        if (const auto body = parseJson(result->body)) {
            const nlohmann::json copy = *body;
            check(copy == *body);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype chunkSize = 1 + data[0] % 16;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    HTTPRequestFramer pieces(maxRequestSize);
    for (qsizetype offset = 0; offset < input.size(); offset += chunkSize)
        pieces.append(input.sliced(offset, qMin(chunkSize, input.size() - offset)));
    HTTPRequestFramer whole(maxRequestSize);
    whole.append(input);

    if (pieces.state() == HTTPRequestFramer::State::complete) {
        const QByteArray request = pieces.request();
        check(request.size() <= maxRequestSize);
        check(input.startsWith(request));
        parse(request);
    }
    // Once complete, later pieces are not looked at; only a request that
    // never completed early must frame the same way as all the bytes at once.
    if (pieces.state() == HTTPRequestFramer::State::incomplete || input.size() <= chunkSize) {
        check(pieces.state() == whole.state());
    }
    // A refused head is refused however its bytes arrive, unless all of them
    // at once are too many.
    const auto refused = [](HTTPRequestFramer::State state) {
        return state == HTTPRequestFramer::State::malformed ||
               state == HTTPRequestFramer::State::unsupportedTransferCoding;
    };
    if (refused(whole.state()))
        check(pieces.state() == whole.state());
    if (refused(pieces.state()))
        check(pieces.state() == whole.state() || whole.state() == HTTPRequestFramer::State::tooLarge);
    // Without a Content-Length the body is whatever arrived with the head,
    // so the pieces may have stopped earlier, never elsewhere.
    if (whole.state() == HTTPRequestFramer::State::complete && pieces.state() == whole.state())
        check(whole.request().startsWith(pieces.request()));

    HTTPRequest::isLoopbackHost(input);
    HTTPRequest::isLoopbackOrigin(input);
    parse(input.toByteArray());
    return 0;
}
