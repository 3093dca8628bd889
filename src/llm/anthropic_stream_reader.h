#pragma once

#include "llm/llm_stream_event.h"
#include "llm/sse_line_parser.h"

#include <QString>

class JSONRecord;

#include <map>
#include <optional>
#include <variant>
#include <vector>

// Turns the Messages API's stream events into LLMStreamEvents and keeps the
// blocks received so far, to assemble the whole response at "message_stop".
class AnthropicStreamReader {
public:
    // The events this SSE event gives, appended to `out`. Undecodable events
    // are skipped. Returns true once "message_stop" has been read (then the
    // `done` event is the last one appended).
    bool read(const SSELineParser::SSEEvent& event, std::vector<LLMStreamEvent>& out);

private:
    struct TextBlock {
        QString text;
    };
    struct ToolUseBlock {
        QString id;
        QString name;
        QString arguments;
    };
    using Block = std::variant<TextBlock, ToolUseBlock>;

    // Each reads its whole record before it changes anything.
    void readMessageStart(const JSONRecord& event);
    void readBlockStart(const JSONRecord& event, std::vector<LLMStreamEvent>& out);
    void readBlockDelta(const JSONRecord& event, std::vector<LLMStreamEvent>& out);
    void readBlockStop(const JSONRecord& event, std::vector<LLMStreamEvent>& out) const;
    void readMessageDelta(const JSONRecord& event);
    LLMResponse assemble() const;

    std::map<int, Block> blocks_;
    std::int64_t inputTokens_ = 0;
    std::int64_t outputTokens_ = 0;
    std::optional<QString> stopReason_;
};
