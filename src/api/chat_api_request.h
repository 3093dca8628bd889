#pragma once

#include "api/card_fields.h"
#include "overlay/chat_card_request.h"

#include <QByteArray>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// A chat card that waits for the user's answer: the body of POST /chat.
struct ChatAPIRequest : CardFields {
    // Absent or empty: the card offers free text only.
    std::optional<QStringList> proposedAnswers{};

    bool operator==(const ChatAPIRequest&) const = default;

    // No value for anything but a JSON object with a string "message" and
    // fields of the right types.
    static std::optional<ChatAPIRequest> decode(const QByteArray& body);
    static std::optional<ChatAPIRequest> fromJson(const nlohmann::json& value);

    ChatCardRequest toCard(const std::optional<CharacterFace>& speaker) const;
};
