/*
 * The companion's version string, sent as the User-Agent of every request.
 */
#pragma once

#include <string_view>

inline constexpr std::string_view kZuvVersion = "2.0.0";
