/*
 * Helpers the LLM tests share to run coroutine-based client calls to completion from plain test
 * code. waitOrThrow blocks on a QCoro task and rethrows whatever the task threw, while drain
 * collects a stream channel until it closes. describe turns collected events into one line each,
 * so whole streams compare as string lists. RecordedSleeps stands in for the retry sleep,
 * recording it without waiting.
 */
#pragma once

#include "core/channel.h"
#include "core/sleep.h"
#include "llm/llm_retry.h"
#include "llm/llm_stream_event.h"

#include <QCoroTask>
#include <QStringList>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// QCoro::waitFor never returns when the awaited task throws, so tests wait
// through this: the task's exception is rethrown here.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captureOutcome(QCoro::Task<T> task) {
    // Both the value and any exception are turned into a returned pair, so the wrapping task
    // itself never throws.
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>{co_await std::move(task), nullptr};
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
    }
}

template <typename T>
T waitOrThrow(QCoro::Task<T> task) {
    auto [value, error] = QCoro::waitFor(captureOutcome(std::move(task)));
    // The exception is rethrown with its original type, so tests can catch LLMClientError or
    // CancelledError directly.
    if (error)
        std::rethrow_exception(error);
    // With no error the value is set, since captureOutcome fills it on every normal return.
    return std::move(*value);
}

// Every event of a stream, until it closes.
inline QCoro::Task<std::vector<LLMStreamEvent>> collectEvents(Channel<LLMStreamEvent> events) {
    std::vector<LLMStreamEvent> all;
    // next() yields an empty optional once the channel closes, which ends the loop.
    while (auto event = co_await events.next())
        all.push_back(std::move(*event));
    co_return all;
}

// Takes the channel by reference, so the caller can go on reading the same stream event by event.
inline QCoro::Task<std::optional<LLMStreamEvent>> nextEvent(Channel<LLMStreamEvent>& events) {
    co_return co_await events.next();
}

inline std::vector<LLMStreamEvent> drain(Channel<LLMStreamEvent> events) {
    return QCoro::waitFor(collectEvents(std::move(events)));
}

// The events of a stream as text, to compare whole streams.
inline QStringList describe(const std::vector<LLMStreamEvent>& events) {
    QStringList lines;
    for (const LLMStreamEvent& event : events) {
        lines.append(std::visit(
            [](const auto& e) -> QString {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, LLMStreamEvent::TextDelta>) {
                    return QStringLiteral("text ") + e.text;
                } else if constexpr (std::is_same_v<T, LLMStreamEvent::ToolCallStart>) {
                    return QStringLiteral("call start %1 %2 %3").arg(e.contentIndex).arg(e.id, e.name);
                } else if constexpr (std::is_same_v<T, LLMStreamEvent::ToolCallDelta>) {
                    return QStringLiteral("call delta %1 %2 %3")
                        .arg(e.contentIndex)
                        .arg(e.argumentsDelta, e.accumulatedArguments);
                } else if constexpr (std::is_same_v<T, LLMStreamEvent::ToolCallEnd>) {
                    return QStringLiteral("call end %1 %2 %3 %4")
                        .arg(e.contentIndex)
                        .arg(e.id, e.name, QString::fromStdString(toJson(e.arguments).dump()));
                } else if constexpr (std::is_same_v<T, LLMStreamEvent::Done>) {
                    QStringList content;
                    for (const LLMContent& block : e.response.content) {
                        if (const auto* text = std::get_if<LLMTextContent>(&block))
                            content.append(QStringLiteral("text ") + text->text);
                        else if (const auto* use = std::get_if<LLMToolUseContent>(&block))
                            content.append(QStringLiteral("call ") + use->id + QLatin1Char(' ') + use->name);
                    }
                    // The stop reason is printed as its integer value, as in "stop 2". Content
                    // blocks are listed in order, each as its text or its call id and name.
                    return QStringLiteral("done [%1] stop %2, usage %3/%4")
                        .arg(content.join(QStringLiteral(", ")))
                        .arg(int(e.response.stopReason))
                        .arg(e.response.usage.inputTokens)
                        .arg(e.response.usage.outputTokens);
                } else if constexpr (std::is_same_v<T, LLMStreamEvent::Error>) {
                    return QStringLiteral("error ") + e.message;
                } else {
                    return QStringLiteral("start");
                }
            },
            event.event));
    }
    return lines;
}

// Records the back-off the client asked for and returns at once.
struct RecordedSleeps {
    // Held through a pointer, so the function handed to a client and every copy of this struct
    // append to the same list.
    std::shared_ptr<std::vector<long long>> seconds = std::make_shared<std::vector<long long>>();

    LLMRetry::SleepFunction function() const {
        return [seconds = seconds](std::chrono::milliseconds duration, CancelToken token) {
            // duration_cast truncates, so 2500 ms is recorded as 2.
            seconds->push_back(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
            // The sleep still goes through sleepFor with the call's token, only with zero
            // duration, so a cancel during back-off can still end the call.
            return sleepFor(std::chrono::milliseconds(0), std::move(token));
        };
    }
};
