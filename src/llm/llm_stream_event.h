#pragma once

#include "llm/llm_client_error.h"
#include "llm/llm_response.h"

#include <QString>

#include <exception>
#include <optional>
#include <variant>

// Events of a streamed reply, in the order the provider sent their pieces.
struct LLMStreamEvent {
    struct TextDelta {
        QString text;
    };
    struct ToolCallStart {
        int contentIndex = 0;
        QString id;
        QString name;
    };
    struct ToolCallDelta {
        int contentIndex = 0;
        QString argumentsDelta;
        QString accumulatedArguments;
    };
    struct ToolCallEnd {
        int contentIndex = 0;
        QString id;
        QString name;
        JSONObject arguments;
    };
    struct Done {
        LLMResponse response;
    };
    struct Error {
        QString message;
        // The client error behind the message, for callers that handle kinds
        // of failure differently; absent for other failures.
        std::optional<LLMClientError> failure;
    };
    struct Start {};

    std::variant<TextDelta, ToolCallStart, ToolCallDelta, ToolCallEnd, Done, Error, Start> event;

    // The error event of a failed stream. Built from a copy of the error:
    // exception_ptr does not survive catch blocks in coroutines under GCC 12.
    static LLMStreamEvent failed(const std::exception& error) {
        if (const auto* client = dynamic_cast<const LLMClientError*>(&error))
            return {Error{client->description(), *client}};
        return {Error{QString::fromUtf8(error.what()), std::nullopt}};
    }

    template <typename T>
    const T* get() const {
        return std::get_if<T>(&event);
    }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(event);
    }
};
