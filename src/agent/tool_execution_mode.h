#pragma once

// Whether calls of a tool may run alongside the other calls of one reply.
enum class ToolExecutionMode { sequential, parallel };
