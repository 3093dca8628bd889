#pragma once

#include "llm/llm_tool_definition.h"
#include "overlay/card_fields.h"
#include "overlay/chat_api_request.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AgentPanel;
class Character;
class NotchOverlayViewModel;
class OverlaySettings;

// A card in a character's name: its name, its accent as name colour and
// accent, and the face image given (none shows no image).
CardFields characterCardFields(const Character& character, const QString& message,
                               const std::optional<QString>& imageBase64);

// The "face" argument of the card tools.
LLMPropertySchema cardFaceProperty();

// Shows the chat card with the panel clickable and waits, without a time
// limit, for the answer; the panel turns click-through again once answered.
// The empty text when the card was dismissed, replaced or cleared. The
// collaborators must outlive the wait.
QCoro::Task<QString> askOnChatCard(NotchOverlayViewModel* viewModel, AgentPanel* panel, const OverlaySettings* settings,
                                   ChatAPIRequest request);
