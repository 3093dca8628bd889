#pragma once

#include "overlay/card_fields.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// A one-way notification card somebody asks the notch to show: the body of
// POST /overlay, and what the agent and conversation tools build in-process.
struct OverlayAPIRequest : CardFields {
    // Absent means the card opens.
    std::optional<bool> expanded{};

    bool operator==(const OverlayAPIRequest&) const = default;

    // No value for anything but a JSON object with a string "message" and
    // fields of the right types.
    static std::optional<OverlayAPIRequest> decode(const QByteArray& body);
    static std::optional<OverlayAPIRequest> fromJson(const nlohmann::json& value);
};
