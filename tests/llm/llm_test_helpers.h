#pragma once

#include "core/channel.h"
#include "core/sleep.h"
#include "llm/llm_retry.h"
#include "llm/llm_stream_event.h"

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// QCoro::waitFor never returns when the awaited task throws, so tests wait
// through this: the task's exception is rethrown here.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captureOutcome(QCoro::Task<T> task) {
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>{co_await std::move(task), nullptr};
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
    }
}

template <typename T>
T waitOrThrow(QCoro::Task<T> task) {
    auto [value, error] = QCoro::waitFor(captureOutcome(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// Every event of a stream, until it closes.
inline QCoro::Task<std::vector<LLMStreamEvent>> collectEvents(Channel<LLMStreamEvent> events) {
    std::vector<LLMStreamEvent> all;
    while (auto event = co_await events.next())
        all.push_back(std::move(*event));
    co_return all;
}

inline QCoro::Task<std::optional<LLMStreamEvent>> nextEvent(Channel<LLMStreamEvent>& events) {
    co_return co_await events.next();
}

inline std::vector<LLMStreamEvent> drain(Channel<LLMStreamEvent> events) {
    return QCoro::waitFor(collectEvents(std::move(events)));
}

// Records the back-off the client asked for and returns at once.
struct RecordedSleeps {
    std::shared_ptr<std::vector<long long>> seconds = std::make_shared<std::vector<long long>>();

    LLMRetry::SleepFunction function() const {
        return [seconds = seconds](std::chrono::milliseconds duration, CancelToken token) {
            seconds->push_back(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
            return sleepFor(std::chrono::milliseconds(0), std::move(token));
        };
    }
};
