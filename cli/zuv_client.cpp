/*
 * Sends blocking HTTP/1.1 requests to the app's loopback API and turns each reply into a status
 * and a body. post encodes its JSON compactly, requestText builds the whole request, and request
 * sends it over one LoopbackConnection with the call's time-out or the client's default. Any
 * TransportError is turned by dieOnTransportError into a user message, and the run ends through
 * die. A reply body that is not well-formed UTF-8 comes back empty, with its status kept.
 * jsonValue pulls one top-level value out of a reply body as text.
 */
#include "zuv_client.h"

#include <cmath>
#include <cstdio>

#include "loopback_connection.h"
#include "output.h"
#include "transport_error.h"
#include "unicode_text.h"
#include "version.h"

namespace {

// Whole seconds, cut toward zero, for the time-out message.
std::string wholeSeconds(double seconds) {
    // 512 bytes hold "%.0f" of any finite double, whose largest value has 309 integer digits. For
    // example, 2.9 is cut to 2 and prints "2".
    char text[512];
    std::snprintf(text, sizeof text, "%.0f", std::trunc(seconds));
    return text;
}

// Every branch ends in die. Only the network kind falls through to the generic message. For
// heldByAnotherUser, the error's description carries the uid text.
[[noreturn]] void dieOnTransportError(const TransportError& error, int port, double timeout) {
    switch (error.kind) {
        case TransportError::Kind::cannotConnect:
            die("cannot connect to zuv-notch-ui — is the app running? (port " + std::to_string(port) + ")");
        case TransportError::Kind::heldByAnotherUser:
            die("port " + std::to_string(port) + " is held by another user's program (uid " + error.description +
                "), not by zuv-notch-ui — refusing to send to it");
        case TransportError::Kind::timedOut:
            die("request timed out after " + wholeSeconds(timeout) + "s");
        case TransportError::Kind::notHttp:
            die("no HTTP response received");
        case TransportError::Kind::network:
            break;
    }
    die("network error: " + error.description);
}

std::string compactJson(const nlohmann::json& value) {
    // An indent of -1 gives no whitespace at all. The strict handler throws on a string that is
    // not valid UTF-8, and each caller catches that.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace

ZuvClient::ZuvClient(int port, double timeout) : port_(port), defaultTimeout_(timeout) {
}

HttpResult ZuvClient::request(std::string_view method, std::string_view path, const std::optional<std::string>& body,
                              std::optional<double> timeout) const {
    // A per-call time-out overrides the constructor's default. The same value is used for the
    // connection and for the time-out message.
    const double effectiveTimeout = timeout.value_or(defaultTimeout_);
    try {
        LoopbackConnection connection(port_, effectiveTimeout);
        const HttpReplyParser reply = connection.exchange(requestText(method, path, body));
        // An ill-formed body is dropped and its status is kept, so callers never see bytes that
        // are not UTF-8.
        const bool readable = unicode_text::isValidUtf8(reply.body());
        return HttpResult{reply.statusCode(), readable ? reply.body() : std::string()};
    } catch (const TransportError& error) {
        // dieOnTransportError does not return, so this path needs no return value.
        dieOnTransportError(error, port_, effectiveTimeout);
    }
}

HttpResult ZuvClient::get(std::string_view path, std::optional<double> timeout) const {
    return request("GET", path, std::nullopt, timeout);
}

HttpResult ZuvClient::post(std::string_view path, const nlohmann::json& json, std::optional<double> timeout) const {
    std::string encoded;
    try {
        // empty() is true for null and for an empty array as well as an empty object, so all three
        // are sent as "{}".
        encoded = json.empty() ? "{}" : compactJson(json);
    } catch (const nlohmann::json::exception&) {
        // Reached when a string inside the value is not valid UTF-8, because of the strict
        // handler.
        die("failed to encode JSON body");
    }
    return request("POST", path, encoded, timeout);
}

// The app reads one request per connection and closes it after replying.
std::string ZuvClient::requestText(std::string_view method, std::string_view path,
                                   const std::optional<std::string>& body) const {
    std::string text;
    // 256 bytes leave room for the fixed header lines, so usually only the body can make the
    // buffer grow.
    text.reserve(256 + (body ? body->size() : 0));
    text.append(method).append(" ").append(path).append(" HTTP/1.1\r\n");
    text.append("Host: 127.0.0.1:").append(std::to_string(port_)).append("\r\n");
    text.append("User-Agent: zuv/").append(kZuvVersion).append("\r\n");
    text.append("Accept: */*\r\n");
    // This matches the app's one request per connection, so the reply ends when the socket closes.
    text.append("Connection: close\r\n");
    // Only a request with a body gets the JSON headers. Content-Length counts bytes, not code
    // points.
    if (body) {
        text.append("Content-Type: application/json\r\n");
        text.append("Content-Length: ").append(std::to_string(body->size())).append("\r\n");
    }
    text.append("\r\n");
    if (body) {
        text.append(*body);
    }
    return text;
}

std::optional<std::string> jsonValue(std::string_view body, std::string_view key) {
    // With exceptions off, unparsable text gives a discarded value. That value is not an object,
    // so the result is absent.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    const auto found = parsed.find(key);
    if (found == parsed.end() || found->is_null()) {
        return std::nullopt;
    }
    if (found->is_string()) {
        return found->get<std::string>();
    }
    // Booleans are checked before the generic dump so they come out as "1" or "0" rather than
    // "true" or "false".
    if (found->is_boolean()) {
        return found->get<bool>() ? "1" : "0";
    }
    try {
        // Numbers come out as compact JSON, for example 3.5 as "3.5" and [1, 2] as "[1,2]". A
        // nested invalid string makes the strict dump throw, and the result is then absent.
        return compactJson(*found);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}
