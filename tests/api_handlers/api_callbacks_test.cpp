#include "api_handlers/api_callbacks.h"

#include "characters/character_store.h"
#include "characters/history_store.h"
#include "core/json.h"
#include "games/game_view_model.h"
#include "overlay/notch_overlay_view_model.h"
#include "panel/game_presenter.h"
#include "panel/panel_interaction.h"
#include "state/app_settings.h"
#include "support/app_launcher.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int waitLimit = 5000;

// One request on a real loopback socket; the reply is read once the server
// closes the connection, so long polls can be answered later.
class Request {
public:
    Request(quint16 port, const QByteArray& method, const QByteArray& path, const QByteArray& body = {}) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        socket_.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    nlohmann::json reply() {
        EXPECT_TRUE(waitUntil([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, waitLimit))
            << "no reply; received so far: " << received_.constData();
        received_ += socket_.readAll();
        return parseJson(received_.mid(received_.indexOf("\r\n\r\n") + 4)).value_or(nlohmann::json());
    }

    void abandon() { socket_.abort(); }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

// The shipped characters in a fresh home; the callbacks on a server of their
// own, without a panel.
class CharacterResources {
protected:
    CharacterResources() { qputenv("ZUV_RESOURCE_DIR", AppLauncher::buildPath(QStringLiteral("resources")).toUtf8()); }
    TempHome home;
};

class APICallbacksTest : public ::testing::Test, protected CharacterResources {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.start(0, callbacks.callbacks()).has_value());
        ASSERT_FALSE(characters.characters().isEmpty());
        zuv = characters.characters().first();
    }

    void overlay(const QByteArray& body) {
        Request(server.port(), "POST", "/overlay", body).reply();
        ASSERT_TRUE(waitUntil([&] { return viewModel.notification()->currentCard().has_value(); }, waitLimit));
    }

    AppSettings settings;
    CharacterStore characters;
    NotchOverlayViewModel viewModel;
    GameViewModel game;
    PanelInteraction interaction{&viewModel, &settings};
    GamePresenter games{&viewModel, &game, &settings, &interaction};
    APICallbacks callbacks{&viewModel, &settings, &characters, &games, &interaction};
    LocalOverlayAPIServer server;
    std::shared_ptr<Character> zuv;
};

TEST_F(APICallbacksTest, ACharacterFillsOnlyWhatTheRequestLeavesOut) {
    struct Case {
        const char* body;
        const char* name;
        const char* nameColor;  // nullptr: the character's accent
        bool hasImage;
    } cases[] = {
        {R"({"message":"hi","character":"zUV"})", "Zuv", nullptr, true},
        {R"({"message":"hi","character":"zuv","name":"Other","name_color":"#123456"})", "Other", "#123456", true},
        {R"({"message":"hi","character":"zuv","face":"no-such-face"})", "Zuv", nullptr, false},
        {R"({"message":"hi","character":"nobody"})", "", "#E8E8E8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        viewModel.clear();
        overlay(c.body);
        const OverlayCard card = *viewModel.notification()->currentCard();
        EXPECT_EQ(card.name, QString::fromUtf8(c.name));
        EXPECT_EQ(card.nameColor, QColor(c.nameColor ? QString::fromUtf8(c.nameColor) : zuv->accentHex()));
        EXPECT_EQ(card.imageData.has_value(), c.hasImage);
    }
}

TEST_F(APICallbacksTest, AFaceInOtherLetterCaseIsShownEveryTime) {
    ASSERT_FALSE(zuv->faces().empty());
    const QString face = zuv->faces().begin()->first;
    for (int i = 0; i < 3; ++i) {
        viewModel.clear();
        overlay(R"({"message":"hi","character":"Zuv","face":")" + face.toUpper().toUtf8() + "\"}");
        EXPECT_EQ(viewModel.notification()->currentCard()->imageData, zuv->faces().begin()->second);
    }
}

TEST_F(APICallbacksTest, ACharacterCardIsRecordedWithItsAccent) {
    overlay(R"({"message":"Build done","character":"zuv"})");
    const HistoryEntry& last = HistoryStore::shared()->entries().last();
    EXPECT_EQ(last.senderName, zuv->name());
    EXPECT_EQ(last.accentColorHex, zuv->accentHex());
    EXPECT_EQ(last.message, QStringLiteral("Build done"));
}

TEST_F(APICallbacksTest, GamesStartWithTheRequestsPlayerAndAccent) {
    struct Case {
        const char* body;
        const char* player;
        const char* accent;  // nullptr: the character's accent
    } cases[] = {
        {R"({"game":"tic_tac_toe","accent_hex":"#112233"})", "Game", "#112233"},
        {R"({"game":"snake"})", "Snake", "#4ADE80"},
        {R"({"game":"hangman","character":"zUV"})", "zUV", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Request request(server.port(), "POST", "/game", c.body);
        ASSERT_TRUE(waitUntil([&] { return game.activeGame().has_value(); }, waitLimit));
        EXPECT_EQ(game.characterName(), QString::fromUtf8(c.player));
        EXPECT_EQ(game.characterAccentHex(), c.accent ? QString::fromUtf8(c.accent) : zuv->accentHex());
        EXPECT_TRUE(viewModel.game()->isGameActive());
        game.dismiss();
        EXPECT_EQ(request.reply().value("status", ""), "completed");
        EXPECT_FALSE(viewModel.game()->isGameActive());
    }
}

TEST_F(APICallbacksTest, AnUnknownGameIsAnsweredAtOnce) {
    const nlohmann::json reply = Request(server.port(), "POST", "/game", R"({"game":"chess"})").reply();
    EXPECT_EQ(reply.value("result", ""), "Error: unknown game 'chess'");
    EXPECT_FALSE(game.activeGame().has_value());
}

TEST_F(APICallbacksTest, ANewGameAnswersTheEarlierStarterAndOutlivesItsPoll) {
    Request first(server.port(), "POST", "/game", R"({"game":"snake"})");
    ASSERT_TRUE(waitUntil([&] { return game.activeGame() == GameType::snake; }, waitLimit));
    Request second(server.port(), "POST", "/game", R"({"game":"tic_tac_toe"})");
    ASSERT_TRUE(waitUntil([&] { return game.activeGame() == GameType::ticTacToe; }, waitLimit));
    EXPECT_EQ(first.reply().value("status", ""), "completed");

    // The first poll is gone already; only the second one's end ends the game.
    QTest::qWait(100);
    EXPECT_EQ(game.activeGame(), GameType::ticTacToe);
    second.abandon();
    EXPECT_TRUE(waitUntil([&] { return !game.activeGame().has_value(); }, waitLimit));
}

TEST_F(APICallbacksTest, AnAbandonedPollTakesItsWorkWithIt) {
    Request chat(server.port(), "POST", "/chat", R"({"message":"Deploy?"})");
    ASSERT_TRUE(waitUntil([&] { return viewModel.chat()->isChatActive(); }, waitLimit));
    chat.abandon();
    EXPECT_TRUE(waitUntil([&] { return !viewModel.chat()->isChatActive(); }, waitLimit));

    Request listen(server.port(), "GET", "/listen");
    ASSERT_TRUE(waitUntil([&] { return viewModel.compose()->composeHandlerCount() == 1; }, waitLimit));
    listen.abandon();
    EXPECT_TRUE(waitUntil([&] { return viewModel.compose()->composeHandlerCount() == 0; }, waitLimit));
}

TEST_F(APICallbacksTest, ListenersShareTheNextComposedText) {
    Request first(server.port(), "GET", "/listen");
    Request second(server.port(), "GET", "/listen");
    ASSERT_TRUE(waitUntil([&] { return viewModel.compose()->composeHandlerCount() == 2; }, waitLimit));
    EXPECT_FALSE(viewModel.compose()->isComposeActive());
    viewModel.openCompose(nullptr, QStringLiteral("Zuv"));
    viewModel.compose()->submitCompose(QStringLiteral("hello"), {});
    EXPECT_EQ(first.reply().value("message", ""), "hello");
    EXPECT_EQ(second.reply().value("message", ""), "hello");
}

TEST_F(APICallbacksTest, CardsAnswerListenersOnlyByReplacingComposeAndAClearAlways) {
    Request listen(server.port(), "GET", "/listen");
    ASSERT_TRUE(waitUntil([&] { return viewModel.compose()->composeHandlerCount() == 1; }, waitLimit));
    // No compose card is open: cards leave the listener waiting.
    overlay(R"({"message":"Build done"})");
    overlay(R"({"message":"Tests passed"})");
    EXPECT_EQ(viewModel.compose()->composeHandlerCount(), 1);
    viewModel.openCompose(nullptr, QStringLiteral("Zuv"));
    viewModel.compose()->submitCompose(QStringLiteral("typed"), {});
    EXPECT_EQ(listen.reply().value("message", ""), "typed");

    Request replaced(server.port(), "GET", "/listen");
    ASSERT_TRUE(waitUntil([&] { return viewModel.compose()->composeHandlerCount() == 1; }, waitLimit));
    viewModel.openCompose(nullptr, QStringLiteral("Zuv"));
    overlay(R"({"message":"Deploy started"})");
    const nlohmann::json reply = replaced.reply();
    EXPECT_EQ(reply.value("status", ""), "received");
    EXPECT_EQ(reply.value("message", "absent"), "");
    EXPECT_FALSE(viewModel.compose()->isComposeActive());

    // A script's clear releases its listeners whether or not compose is open.
    Request released(server.port(), "GET", "/listen");
    ASSERT_TRUE(waitUntil([&] { return viewModel.compose()->composeHandlerCount() == 1; }, waitLimit));
    Request(server.port(), "POST", "/clear").reply();
    EXPECT_EQ(released.reply().value("message", "absent"), "");
    EXPECT_EQ(viewModel.compose()->composeHandlerCount(), 0);
}

}  // namespace
