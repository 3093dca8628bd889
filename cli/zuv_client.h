#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct HttpResult {
    int statusCode;
    std::string body;
};

// The companion's one way to reach the app: a blocking HTTP/1.1 request to
// the local API on the IPv4 loopback address. Any failure to get an HTTP
// reply ends the run with its message; every status comes back to the caller.
class ZuvClient {
public:
    ZuvClient(int port, double timeout);

    HttpResult request(std::string_view method, std::string_view path, const std::optional<std::string>& body,
                       std::optional<double> timeout) const;
    HttpResult get(std::string_view path, std::optional<double> timeout = std::nullopt) const;
    HttpResult post(std::string_view path, const nlohmann::json& json = nlohmann::json::object(),
                    std::optional<double> timeout = std::nullopt) const;

private:
    std::string requestText(std::string_view method, std::string_view path,
                            const std::optional<std::string>& body) const;

    int port_;
    double defaultTimeout_;
};

// One value of a JSON reply's top-level object as text: strings unchanged,
// numbers in decimal (true and false as 1 and 0), arrays and objects as
// compact JSON. Absent for a missing key, a null, or a reply that is not an
// object.
std::optional<std::string> jsonValue(std::string_view body, std::string_view key);
