#pragma once

#include <functional>

// Runs `call` from the main event loop after the current work returns, so a
// coroutine is never resumed inside the code that woke it.
void callLater(std::function<void()> call);
