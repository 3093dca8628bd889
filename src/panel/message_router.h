#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class AgentRuntime;
class Character;
class CharacterStore;
class NotchOverlayViewModel;
class AppSettings;
class PanelInteraction;

// The user's side of the conversation: the compose card that the hot key and
// the menus toggle, and where a composed message goes.
class MessageRouter : public QObject {
    Q_OBJECT
public:
    MessageRouter(NotchOverlayViewModel* viewModel, AppSettings* settings, CharacterStore* characterStore,
                  PanelInteraction* interaction, AgentRuntime* agents, QObject* parent = nullptr);

    // The character composed messages address: the one named exactly "Zuv",
    // else the first; none without characters.
    std::shared_ptr<Character> composeCharacter() const;

    void openCompose();
    void routeUserMessage(const QString& text, const QList<QByteArray>& images);

private:
    NotchOverlayViewModel* viewModel_;
    AppSettings* settings_;
    CharacterStore* characterStore_;
    PanelInteraction* interaction_;
    AgentRuntime* agents_;
};
