#pragma once

#include "overlay/card_fields.h"

#include <QByteArray>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// A chat card that waits for the user's answer: the body of POST /chat, and
// what the agent's chat tool and the test actions build in-process.
struct ChatAPIRequest : CardFields {
    // Absent or empty: the card offers free text only.
    std::optional<QStringList> proposedAnswers{};

    bool operator==(const ChatAPIRequest&) const = default;

    // No value for anything but a JSON object with a string "message" and
    // fields of the right types.
    static std::optional<ChatAPIRequest> decode(const QByteArray& body);
    static std::optional<ChatAPIRequest> fromJson(const nlohmann::json& value);
};
