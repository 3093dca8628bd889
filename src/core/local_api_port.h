#pragma once

// The loopback port the app listens on and `zuv` calls when neither is told
// otherwise. Plain C++, so the companion can share it without Qt.
inline constexpr unsigned short defaultLocalApiPort = 47037;
