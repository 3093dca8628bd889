#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A one-way notification card somebody asks the notch to show: the body of
// POST /overlay, and what the agent and conversation tools build in-process.
struct OverlayAPIRequest {
    std::optional<QString> title{};
    std::optional<QString> name{};
    std::optional<QString> nameColor{};
    QString message{};
    std::optional<QString> imageURL{};
    std::optional<QString> imageBase64{};
    std::optional<QString> accentHex{};
    // Absent means the card opens.
    std::optional<bool> expanded{};
    std::optional<QString> character{};
    std::optional<QString> face{};

    bool operator==(const OverlayAPIRequest&) const = default;

    // No value for anything but a JSON object with a string "message" and
    // fields of the right types.
    static std::optional<OverlayAPIRequest> decode(const QByteArray& body);
    static std::optional<OverlayAPIRequest> fromJson(const nlohmann::json& value);
};
