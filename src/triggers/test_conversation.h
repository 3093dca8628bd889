#pragma once

// The short chat both "Test Conversation" buttons start, in the tray and in
// the character editor, whatever the characters' own conversations say.
struct TestConversation {
    static constexpr const char* context = "You just bumped into each other \u2014 have a quick, fun chat!";
    static constexpr int turns = 4;
    static constexpr double pauseSeconds = 1.0;
};
