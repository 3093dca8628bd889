#pragma once

#include "llm/llm_tool_definition.h"
#include "overlay/chat_card_request.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AgentPanel;
class Character;
class NotchOverlayViewModel;
class AppSettings;

// The "face" argument of the card tools.
LLMPropertySchema cardFaceProperty();

// Shows the chat card with the panel clickable and waits, without a time
// limit, for the answer; the panel turns click-through again once answered.
// The empty text when the card was dismissed, replaced or cleared. The
// collaborators must outlive the wait.
QCoro::Task<QString> askOnChatCard(NotchOverlayViewModel* viewModel, AgentPanel* panel, const AppSettings* settings,
                                   ChatCardRequest request);
