#pragma once

#include "state/in_app_log.h"

// The in-app log's lines of the brain, its think cycles and the commands its
// tools run: the user reads them as one voice.
inline const InAppLog brainLog(QStringLiteral("AgentBrain"));
