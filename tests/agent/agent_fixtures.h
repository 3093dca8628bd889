#pragma once

// What the agent tests share: characters written to a temporary data folder,
// a panel that records what was asked of it, a reader that finishes the
// cards the way the card views do, and the world a think cycle runs in.

#include "agent/agent_panel.h"
#include "characters/character.h"
#include "core/data_directory.h"
#include "games/game_view_model.h"
#include "llm/json_value.h"
#include "llm/provider_store.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"
#include "support/fake_model_server.h"
#include "support/memory_secret_store.h"
#include "support/plain_file.h"
#include "support/png_bytes.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <memory>

// ~/.zuvapp/characters/<name>/ with a personality, an accent, one PNG face per
// mood and, when given, memories.
inline std::shared_ptr<Character> makeCharacter(const QString& name, const QStringList& faces,
                                                const QString& personality = QStringLiteral("A curious robot."),
                                                const QString& memories = QString()) {
    const QString folder = DataDirectory::filePath(QStringLiteral("characters/") + name);
    writeFile(folder + QStringLiteral("/personality.md"), personality.toUtf8());
    writeFile(folder + QStringLiteral("/accent.txt"), "#FF8800");
    for (const QString& face : faces)
        writeFile(folder + QStringLiteral("/faces/") + face + QStringLiteral(".png"), pngBytes());
    if (!memories.isEmpty())
        writeFile(folder + QStringLiteral("/memories.md"), memories.toUtf8());
    return Character::load(folder);
}

// A tool call's argument object.
inline JSONObject arguments(std::initializer_list<std::pair<const char*, JSONValue>> values) {
    JSONObject object;
    for (const auto& [name, value] : values)
        object.emplace(QString::fromLatin1(name), value);
    return object;
}

// Answers the next chat card after a moment, as the user would.
inline void answerNextChat(NotchOverlayViewModel& viewModel, const QString& answer,
                           const QList<QByteArray>& images = {}) {
    QObject::connect(
        viewModel.chat(), &ChatCardModel::isChatActiveChanged, &viewModel,
        [&viewModel, answer, images] {
            if (viewModel.chat()->isChatActive())
                QTimer::singleShot(10, &viewModel, [&viewModel, answer, images] {
                    viewModel.chat()->submitChatAnswer(answer, images);
                });
        },
        Qt::SingleShotConnection);
}

class RecordingPanel : public AgentPanel {
public:
    void showPanel() override { ++shown; }
    void enableInteraction(bool, double) override { interactive = true; }
    void disableInteraction() override { interactive = false; }

    int shown = 0;
    bool interactive = false;
};

// Ends the text sequence of the one-way card on show once it has stopped
// changing for a moment, as the notification card does once it has typed
// its text out.
class CardReader : public QObject {
public:
    explicit CardReader(NotchOverlayViewModel& viewModel, int settleMs = 60) : viewModel_(viewModel) {
        settle_.setSingleShot(true);
        settle_.setInterval(settleMs);
        connect(&settle_, &QTimer::timeout, this, [this] {
            if (viewModel_.notification()->isExpanded() && viewModel_.notification()->currentCard())
                viewModel_.notification()->sequenceDidComplete();
        });
        for (auto signal : {&NotificationCardModel::currentCardChanged, &NotificationCardModel::isExpandedChanged,
                            &NotificationCardModel::streamingOverlayMessageChanged})
            connect(viewModel_.notification(), signal, this, [this] { settle_.start(); });
    }

private:
    NotchOverlayViewModel& viewModel_;
    QTimer settle_;
};

// A temporary home, a fake model server, keys kept in memory, and the
// overlay, settings, panel and games a brain or an engine is built on.
// Members in the order they must be made.
struct AgentWorld {
    TempHome home;
    FakeModelServer server;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    ProviderStore providers;
    NotchOverlayViewModel viewModel;
    AppSettings settings;
    RecordingPanel panel;
    CardReader reader{viewModel};
    GameViewModel games;
};
