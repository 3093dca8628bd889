#pragma once

#include "api/card_fields.h"
#include "overlay/one_way_card_request.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

// A one-way notification card somebody asks the notch to show: the body of
// POST /overlay.
struct OverlayAPIRequest : CardFields {
    std::optional<bool> expanded{};

    bool operator==(const OverlayAPIRequest&) const = default;

    // No value for anything but a JSON object with a string "message" and
    // fields of the right types.
    static std::optional<OverlayAPIRequest> decode(const QByteArray& body);
    static std::optional<OverlayAPIRequest> fromJson(const nlohmann::json& value);

    // Absent "expanded" opens the card.
    OneWayCardRequest toCard(const std::optional<CharacterFace>& speaker) const;
};
