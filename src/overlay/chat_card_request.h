#pragma once

#include "overlay/card_content.h"

#include <QStringList>

// A chat card that waits for the user's answer.
struct ChatCardRequest : CardContent {
    // Empty: the card offers free text only.
    QStringList proposedAnswers{};

    bool operator==(const ChatCardRequest&) const = default;
};
