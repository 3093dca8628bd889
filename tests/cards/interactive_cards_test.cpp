#include "card_scene.h"

#include "cards/answer_button.h"
#include "cards/card_button.h"
#include "cards/card_input_row.h"
#include "cards/card_line_edit.h"
#include "cards/chat_notch_card.h"
#include "cards/compose_notch_card.h"
#include "cards/minimized_notch_strip.h"
#include "support/png_bytes.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QMimeData>

namespace {

struct Answer {
    bool called = false;
    QString text;
    QList<QByteArray> images;
};

struct ChatCardTest : ::testing::Test {
    CardScene scene;
    Answer answer;

    ChatNotchCard* ask(const QStringList& answers = {}) {
        scene.viewModel.applyChat(chatRequest("Dinner?", answers), [this](const QString& text) {
            answer.called = true;
            answer.text = text;
            answer.images = scene.viewModel.lastChatImages();
        });
        ChatNotchCard* card = scene.waitForCard<ChatNotchCard>();
        EXPECT_TRUE(card);
        EXPECT_TRUE(QTest::qWaitFor([&] { return card->showInput(); }, 3000));
        return card;
    }
};

TEST_F(ChatCardTest, AnswerButtonsSendTheirTrimmedTextWithThePastedImages) {
    ChatNotchCard* card = ask({" Yes ", "No"});
    ASSERT_EQ(card->answerButtons().size(), 2);
    card->inputRow()->appendImage(pngBytes(Qt::red));
    QTest::mouseClick(card->answerButtons()[0], Qt::LeftButton);
    EXPECT_TRUE(answer.called);
    EXPECT_EQ(answer.text, "Yes");
    EXPECT_EQ(answer.images, QList<QByteArray>{pngBytes(Qt::red)});
}

TEST_F(ChatCardTest, AQuestionOverTwoLinesShowsTwoLines) {
    scene.viewModel.applyChat(chatRequest("Dinner?\nOr lunch?"), [](const QString&) {});
    ChatNotchCard* card = scene.waitForCard<ChatNotchCard>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->showInput(); }, 3000));
    EXPECT_EQ(card->shownLines(), QStringList({"Mika : Dinner?", "Or lunch?"}));
}

TEST_F(ChatCardTest, TheAnswerAreaRisesFromTheBottomEdgeAsItFadesIn) {
    scene.viewModel.applyChat(chatRequest("Dinner?", {"Yes"}), [](const QString&) {});
    ChatNotchCard* card = scene.waitForCard<ChatNotchCard>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->showInput(); }, 3000));
    const QWidget* answer = card->answerButtons().first();
    const QRect controls = card->minimizeButton()->geometry();
    const int cardHeight = card->height();
    QList<int> tops{answer->y()};
    QList<double> opacities;
    for (QElapsedTimer clock; (clock.isValid() || (clock.start(), true)) && clock.elapsed() < 600; QTest::qWait(10)) {
        tops.append(answer->y());
        const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(answer->graphicsEffect());
        opacities.append(fade ? fade->opacity() : 1.0);
    }
    const int settled = tops.last();
    const int areaHeight = card->inputRow()->field()->geometry().bottom() - settled;
    EXPECT_GT(tops.first() - settled, areaHeight / 2) << "starts about its own height lower";
    EXPECT_TRUE(std::is_sorted(tops.rbegin(), tops.rend())) << "only ever rises";
    EXPECT_EQ(card->minimizeButton()->geometry(), controls) << "the controls stay where they are";
    EXPECT_EQ(card->height(), cardHeight) << "the card has its full height from the start";
    EXPECT_LT(opacities.first(), 0.5) << "the answers fade in with the rest";
    EXPECT_TRUE(std::is_sorted(opacities.begin(), opacities.end()));
    EXPECT_EQ(answer->graphicsEffect(), nullptr) << "drawn directly once in";
}

TEST_F(ChatCardTest, NothingToSendIsIgnored) {
    ChatNotchCard* card = ask({"   "});
    QTest::mouseClick(card->answerButtons()[0], Qt::LeftButton);
    card->inputRow()->field()->setText("  \t ");
    QTest::keyClick(card->inputRow()->field(), Qt::Key_Return);
    EXPECT_FALSE(card->inputRow()->okButton()->isEnabled());
    EXPECT_FALSE(answer.called);
    EXPECT_TRUE(scene.viewModel.isChatActive());
}

TEST_F(ChatCardTest, ReturnSendsTrimmedTextAndAnImageOnlyAnswerIsEmpty) {
    ChatNotchCard* card = ask();
    EXPECT_TRUE(card->answerButtons().isEmpty()) << "free text only";
    card->inputRow()->appendImage(pngBytes(Qt::blue));
    EXPECT_TRUE(card->inputRow()->okButton()->isEnabled());
    QTest::keyClick(card->inputRow()->field(), Qt::Key_Return);
    EXPECT_TRUE(answer.called);
    EXPECT_EQ(answer.text, "");
    EXPECT_EQ(answer.images.size(), 1);
}

TEST_F(ChatCardTest, RemovingAPastedImageRenumbersTheRest) {
    ChatNotchCard* card = ask();
    for (QColor color : {Qt::red, Qt::green, Qt::blue})
        card->inputRow()->appendImage(pngBytes(color));
    QTest::mouseClick(card->inputRow()->imageButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->inputRow()->imageButtons().size() == 2; }, 1000));
    EXPECT_EQ(card->inputRow()->imageButtons()[1]->accessibleName(), "Pasted image 2. Click to remove.");
    card->inputRow()->field()->setText("  at eight \n");
    QTest::mouseClick(card->inputRow()->okButton(), Qt::LeftButton);
    EXPECT_EQ(answer.text, "at eight");
    EXPECT_EQ(answer.images, (QList<QByteArray>{pngBytes(Qt::red), pngBytes(Qt::blue)}));
}

TEST_F(ChatCardTest, DismissAnswersEmptyAndDropsImages) {
    ChatNotchCard* card = ask({"Yes"});
    card->inputRow()->field()->setText("typed");
    card->inputRow()->appendImage(pngBytes(Qt::red));
    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    EXPECT_TRUE(answer.called);
    EXPECT_EQ(answer.text, "");
    EXPECT_TRUE(answer.images.isEmpty());
}

TEST_F(ChatCardTest, MinimizingKeepsWhatWasTypedAndPasted) {
    ChatNotchCard* card = ask();
    card->inputRow()->field()->setText("half an answer");
    card->inputRow()->appendImage(pngBytes(Qt::red));
    QTest::mouseClick(card->minimizeButton(), Qt::LeftButton);
    auto* strip = scene.waitForCard<MinimizedNotchStrip>();
    ASSERT_TRUE(strip);
    QTest::mouseClick(strip->expandButton(), Qt::LeftButton);
    ChatNotchCard* again = scene.waitForCard<ChatNotchCard>();
    ASSERT_TRUE(again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->showInput(); }, 3000)) << "the reveal runs again";
    EXPECT_EQ(again->inputRow()->text(), "half an answer");
    EXPECT_EQ(again->inputRow()->images().size(), 1);
    EXPECT_FALSE(answer.called);
}

TEST_F(ChatCardTest, AChatReplacingAChatStartsItsOwnReveal) {
    ChatNotchCard* first = ask({"Yes"});
    QPointer<ChatNotchCard> old = first;
    scene.viewModel.applyChat(chatRequest("Dessert?"), [](const QString&) {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return scene.card<ChatNotchCard>() && scene.card<ChatNotchCard>() != first; }, 1000));
    ChatNotchCard* second = scene.card<ChatNotchCard>();
    EXPECT_FALSE(second->showInput());
    EXPECT_EQ(second->visibleChars(), 0);
    EXPECT_EQ(second->card().message, "Dessert?");
    EXPECT_TRUE(answer.called) << "the first question was answered empty";
    EXPECT_EQ(answer.text, "");
}

TEST_F(ChatCardTest, CtrlVWithAnImagePastesTheImageAndNotTheText) {
    ChatNotchCard* card = ask();
    auto* mime = new QMimeData;
    mime->setImageData(QImage::fromData(pngBytes(Qt::green)));
    mime->setText("text too");
    QGuiApplication::clipboard()->setMimeData(mime);
    CardLineEdit* field = card->inputRow()->field();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(card->inputRow()->images().size(), 1);
    EXPECT_EQ(field->text(), "");

    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(card->inputRow()->images().size(), 1) << "Ctrl+Shift+V is not an image paste";

    QGuiApplication::clipboard()->setText("only text");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(card->inputRow()->images().size(), 1);
    EXPECT_EQ(field->text(), "only text");
}

struct ComposeCardTest : ::testing::Test {
    CardScene scene;
    QStringList received;

    ComposeNotchCard* open(const QString& name = "Zuv") {
        scene.viewModel.openCompose([this](const QString& text) { received.append(text); }, name);
        return scene.waitForCard<ComposeNotchCard>();
    }
};

TEST_F(ComposeCardTest, SendsTrimmedTextKeepingInnerSpaces) {
    QList<QByteArray> routed;
    scene.viewModel.setMessageRouter([&](const QString&, const QList<QByteArray>& images) { routed = images; });
    ComposeNotchCard* card = open();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->headerText(), "talking to Zuv");
    card->inputRow()->field()->setText("   ");
    QTest::keyClick(card->inputRow()->field(), Qt::Key_Return);
    EXPECT_TRUE(received.isEmpty());
    card->inputRow()->field()->setText("  two  words ");
    card->inputRow()->appendImage(pngBytes(Qt::red));
    QTest::keyClick(card->inputRow()->field(), Qt::Key_Return);
    EXPECT_EQ(received, QStringList{"two  words"});
    EXPECT_EQ(routed.size(), 1);
}

TEST_F(ComposeCardTest, ImageAloneSendsAnEmptyText) {
    ComposeNotchCard* card = open("");
    EXPECT_EQ(card->headerText(), "");
    EXPECT_FALSE(card->inputRow()->okButton()->isEnabled());
    card->inputRow()->appendImage(pngBytes(Qt::red));
    QTest::mouseClick(card->inputRow()->okButton(), Qt::LeftButton);
    EXPECT_EQ(received, QStringList{""});
}

TEST_F(ComposeCardTest, TakesTheKeyboardSoonAfterOpening) {
    ComposeNotchCard* card = open();
    scene.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->inputRow()->field()->hasFocus(); }, 1000));
}

TEST_F(ComposeCardTest, MinimizingKeepsTheDraft) {
    ComposeNotchCard* card = open();
    card->inputRow()->field()->setText("draft");
    card->inputRow()->appendImage(pngBytes(Qt::red));
    QTest::mouseClick(card->minimizeButton(), Qt::LeftButton);
    auto* strip = scene.waitForCard<MinimizedNotchStrip>();
    ASSERT_TRUE(strip);
    QTest::mouseClick(strip->expandButton(), Qt::LeftButton);
    ComposeNotchCard* again = scene.waitForCard<ComposeNotchCard>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->inputRow()->text(), "draft");
    EXPECT_EQ(again->inputRow()->images().size(), 1);
}

}  // namespace
