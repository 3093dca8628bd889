/*
 * Looks up a named argument and returns it only when it holds the requested JSON type, so a
 * missing argument and one of the wrong type give the same empty result.
 */
#include "agent/tool_arguments.h"

namespace {

template <typename T>
std::optional<T> typedArgument(const JSONObject& arguments, const QString& name) {
    const auto found = arguments.find(name);
    if (found == arguments.end())
        return std::nullopt;
    if (const T* value = found->second.get<T>())
        return *value;
    return std::nullopt;
}

}  // namespace

std::optional<QString> stringArgument(const JSONObject& arguments, const QString& name) {
    return typedArgument<QString>(arguments, name);
}

std::optional<std::int64_t> integerArgument(const JSONObject& arguments, const QString& name) {
    return typedArgument<std::int64_t>(arguments, name);
}
