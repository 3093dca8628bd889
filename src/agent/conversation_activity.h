#pragma once

// Whether characters are talking to each other right now; think cycles are
// skipped meanwhile. The conversation engine, a layer above, implements it.
class ConversationActivity {
public:
    virtual ~ConversationActivity() = default;
    virtual bool isConversationActive() const = 0;
};
