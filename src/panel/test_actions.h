#pragma once

#include "games/game_type.h"

#include <QObject>

class AgentRuntime;
class CharacterStore;
class GamePresenter;
class NotchOverlayViewModel;
class AppSettings;
class PanelInteraction;

// The menus' test actions: a card, a chat with a follow-up question, a
// conversation and the three games, each reporting on standard output.
class TestActions : public QObject {
    Q_OBJECT
public:
    TestActions(NotchOverlayViewModel* viewModel, AppSettings* settings, CharacterStore* characterStore,
                GamePresenter* games, PanelInteraction* interaction, AgentRuntime* agents, QObject* parent = nullptr);

    void sendTestPayload();
    void sendTestChat();
    void sendFollowUpChat();
    void sendTestConversation();
    void testTicTacToe();
    void testSnake();
    void testHangman();

private:
    void startTestGame(GameType type);

    NotchOverlayViewModel* viewModel_;
    AppSettings* settings_;
    CharacterStore* characterStore_;
    GamePresenter* games_;
    PanelInteraction* interaction_;
    AgentRuntime* agents_;
};
