#pragma once

#include "llm/json_value.h"

#include <QString>

#include <cstdint>
#include <optional>

// A tool argument of the JSON type its schema names; a value of another
// type counts as absent.
std::optional<QString> stringArgument(const JSONObject& arguments, const QString& name);
std::optional<std::int64_t> integerArgument(const JSONObject& arguments, const QString& name);
