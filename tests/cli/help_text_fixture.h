#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The help text as users must see it without colour, kept as a file beside
// the tests so that it is compared byte for byte.
inline std::string expectedHelpText() {
    std::ifstream file(ZUV_CLI_TEST_DIR "/help_text.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
