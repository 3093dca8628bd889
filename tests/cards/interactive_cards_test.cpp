/*
 * Drives chat and compose cards through a CardScene's view model and checks what a user would see
 * and do. It covers fitting inside the panel, scrolling long messages and long answer lists, the
 * answer area's rise and fade, sending trimmed text with pasted images, dismissing, minimizing and
 * restoring a draft, and Ctrl+V image pastes. ChatCardTest::ask posts a question, records the
 * callback's text and the chat's last images in answer, and waits until the input shows.
 * ComposeCardTest::open collects each sent text in received. Geometry checks go through
 * shownOnCard, which clips a widget by each ancestor up to the card.
 */
#include "card_scene.h"

#include "cards/answer_button.h"
#include "cards/card_button.h"
#include "cards/card_input_row.h"
#include "cards/card_line_edit.h"
#include "cards/card_scroll_area.h"
#include "cards/chat_notch_card.h"
#include "cards/compose_notch_card.h"
#include "cards/minimized_notch_strip.h"
#include "support/png_bytes.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// Holds what the chat callback received; called tells an empty answer apart from no answer at all.
struct Answer {
    bool called = false;
    QString text;
    QList<QByteArray> images;
};

struct ChatCardTest : ::testing::Test {
    CardScene scene;
    Answer answer;

    // The callback reads lastChatImages as it runs, so answer.images holds the images that went
    // with that answer.
    ChatNotchCard* ask(const QStringList& answers = {}, const QString& message = "Dinner?") {
        scene.viewModel.applyChat(chatRequest(message, answers), [this](const QString& text) {
            answer.called = true;
            answer.text = text;
            answer.images = scene.viewModel.chat()->lastChatImages();
        });
        ChatNotchCard* card = scene.waitForCard<ChatNotchCard>();
        EXPECT_TRUE(card);
        // The long timeout covers a message typed out character by character before the input
        // appears.
        EXPECT_TRUE(waitUntil([&] { return card->showInput(); }, 30000));
        return card;
    }
};

// Produces "answer 0" up to "answer count-1", so for 1000 the last is "answer 999".
QStringList numberedAnswers(int count) {
    QStringList answers;
    for (int i = 0; i < count; ++i)
        answers.append(QString("answer %1").arg(i));
    return answers;
}

// The panel is 850 high and puts 20 below an interactive card.
constexpr int tallestCard = 830;

// Where a widget of the card shows, in the card's coordinates: clipped by the
// card and by every scrolling area it sits in.
QRect shownOnCard(const QWidget* widget, const QWidget* card) {
    // Starts from the widget's rectangle in card coordinates and intersects it with each
    // ancestor's rectangle. A button scrolled out of its viewport gives an empty rect, and a
    // half-visible one gives a size smaller than its own.
    QRect shown(widget->mapTo(card, QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent && parent != card; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(card, QPoint(0, 0)), parent->size());
    return shown & card->rect();
}

// For a look by eye under ZUV_SCREENSHOT_DIR.
void photograph(ContentView& view, const QString& name) {
    // Returns early unless the variable is set, so ordinary runs write no files.
    const QString dir = qEnvironmentVariable("ZUV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // A new QImage holds undefined pixels, so it is filled before the view is rendered over it.
    QImage shot(view.size(), QImage::Format_ARGB32);
    shot.fill(QColor("#5B6475"));
    QPainter painter(&shot);
    view.render(&painter);
    painter.end();
    shot.save(QDir(dir).filePath(name + ".png"));
}

void waitForTheAnswerAreaToSettle(ChatNotchCard* card) {
    // The answer area fades in through a graphics effect that is removed once done, so a null
    // effect marks the end of the reveal.
    EXPECT_TRUE(waitUntil([&] { return card->answerArea()->graphicsEffect() == nullptr; }, 3000));
}

// A question or a command that would run past the panel: the card stays
// inside it, the message scrolls in the room left, and every answer, the
// field and Dismiss show in full. Typing re-lays the whole text out at each
// character, so the texts are long in lines rather than in characters.
TEST_F(ChatCardTest, ALongMessageScrollsAndLeavesItsAnswersInSight) {
    QStringList plan;
    QStringList script;
    for (int i = 1; i <= 40; ++i) {
        plan.append(QString("%1 ok?").arg(i));
        script.append(QString("cp %1 b").arg(i));
    }
    const struct {
        const char* name;
        QString message;
        QStringList answers;
    } cases[] = {
        {"chat_long_question", plan.join('\n'), {"Yes", "No"}},
        {"chat_long_command", "Run this command?\n" + script.join(" &&\n"), {"Yes", "Yes, always", "No"}},
    };
    // The cases run one after another on the same scene; each ends by answering and waiting for
    // its card to go, so the next ask finds a new card.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatNotchCard* card = ask(c.answers, c.message);
        ASSERT_TRUE(card);
        waitForTheAnswerAreaToSettle(card);
        photograph(scene.view, c.name);
        EXPECT_LE(card->height(), tallestCard);
        EXPECT_TRUE(card->messageArea()->verticalScrollBar()->maximum() > 0) << "the message scrolls";
        // Every answer button, plus the field, OK and Dismiss, must be uncropped. A shownOnCard
        // size equal to the widget's own size means no ancestor clips it.
        QList<const QWidget*> controls(card->answerButtons().begin(), card->answerButtons().end());
        controls << card->inputRow()->field() << card->inputRow()->okButton() << card->dismissButton();
        for (const QWidget* control : controls)
            EXPECT_EQ(shownOnCard(control, card).size(), control->size()) << control->accessibleName().toStdString();

        QScrollBar* bar = card->messageArea()->verticalScrollBar();
        // Typing keeps the message scrolled to the bottom, so the newest line is in view when
        // typing ends.
        EXPECT_EQ(bar->value(), bar->maximum()) << "the view followed the text as it typed";
        QWidget* viewport = card->messageArea()->viewport();
        const QPoint middle = viewport->rect().center();
        // A vertical angle delta of +120 is one wheel notch upward. It is sent to the viewport,
        // which receives a scroll area's wheel events.
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        EXPECT_LT(bar->value(), bar->maximum()) << "the wheel scrolls back up";

        // The last button gives the last listed answer; answer is reset so the next case starts
        // from a clean record.
        QTest::mouseClick(card->answerButtons().last(), Qt::LeftButton);
        EXPECT_EQ(answer.text, c.answers.last());
        answer = {};
        ASSERT_TRUE(waitUntil([&] { return !scene.card<ChatNotchCard>(); }, 3000));
    }
}

TEST_F(ChatCardTest, AShortQuestionDoesNotScroll) {
    ChatNotchCard* card = ask({"Yes", "No"});
    waitForTheAnswerAreaToSettle(card);
    photograph(scene.view, "chat_short");
    // A scroll bar maximum of 0 means no scroll range: both the message and the answers fit as
    // laid out.
    EXPECT_EQ(card->messageArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(card->answerArea()->verticalScrollBar()->maximum(), 0);
    // The sender's name is joined to the first line of the message with " : ".
    EXPECT_EQ(card->shownLines(), QStringList{"Mika : Dinner?"});
    for (const QWidget* control : card->answerButtons())
        EXPECT_EQ(shownOnCard(control, card).size(), control->size());
}

// A thousand proposed answers: the card stays inside the panel, the answers
// scroll, and the last one is reached and taken like the first.
TEST_F(ChatCardTest, AThousandAnswersScrollAndTheLastOneCanBeTaken) {
    const QStringList answers = numberedAnswers(1000);
    ChatNotchCard* card = ask(answers);
    ASSERT_TRUE(card);
    waitForTheAnswerAreaToSettle(card);
    photograph(scene.view, "chat_1000_answers");
    EXPECT_LE(card->height(), tallestCard);
    // Even with 1000 answers the field and Dismiss stay whole; the static_casts give the
    // initializer list a single element type.
    for (const QWidget* control :
         {static_cast<const QWidget*>(card->inputRow()->field()), static_cast<const QWidget*>(card->dismissButton())})
        EXPECT_EQ(shownOnCard(control, card).size(), control->size());
    AnswerButton* last = card->answerButtons().last();
    // The last answer lies below the answer area's viewport, so clipping leaves an empty rect.
    EXPECT_TRUE(shownOnCard(last, card).isEmpty()) << "out of sight at first";
    // Scrolling the answer area brings the last button fully into view, and a click on it then
    // answers like any other.
    card->answerArea()->ensureWidgetVisible(last);
    EXPECT_EQ(shownOnCard(last, card).size(), last->size());
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(answer.text, "answer 999");
}

TEST_F(ChatCardTest, AnswerButtonsSendTheirTrimmedTextWithThePastedImages) {
    // The spaces around " Yes " check that the button sends trimmed text, and the image appended
    // before the click travels with it.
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
    ASSERT_TRUE(waitUntil([&] { return card->showInput(); }, 3000));
    EXPECT_EQ(card->shownLines(), QStringList({"Mika : Dinner?", "Or lunch?"}));
}

TEST_F(ChatCardTest, TheAnswerAreaRisesFromTheBottomEdgeAsItFadesIn) {
    scene.viewModel.applyChat(chatRequest("Dinner?", {"Yes"}), [](const QString&) {});
    ChatNotchCard* card = scene.waitForCard<ChatNotchCard>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return card->showInput(); }, 3000));
    const QWidget* answer = card->answerButtons().first();
    const QWidget* answers = card->answerArea();
    const QRect controls = card->minimizeButton()->geometry();
    const int cardHeight = card->height();
    // top is the first answer's y in card coordinates; the loop below samples it, along with the
    // fade's opacity, every 10 ms.
    auto top = [&] { return answer->mapTo(card, QPoint(0, 0)).y(); };
    QList<int> tops{top()};
    QList<double> opacities;
    // The comma expression starts the clock on the first check, and the loop then runs for 600 ms;
    // a missing effect counts as full opacity.
    for (QElapsedTimer clock; (clock.isValid() || (clock.start(), true)) && clock.elapsed() < 600; QTest::qWait(10)) {
        tops.append(top());
        const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(answers->graphicsEffect());
        opacities.append(fade ? fade->opacity() : 1.0);
    }
    const int settled = tops.last();
    // The area's height is measured from its settled top to the field's bottom. The first sample
    // must sit more than half that height lower.
    const int areaHeight = card->inputRow()->field()->geometry().bottom() - settled;
    EXPECT_GT(tops.first() - settled, areaHeight / 2) << "starts about its own height lower";
    // Walking the samples backwards checks that they never decrease, so y only falls over time and
    // the area only rises.
    EXPECT_TRUE(std::is_sorted(tops.rbegin(), tops.rend())) << "only ever rises";
    EXPECT_EQ(card->minimizeButton()->geometry(), controls) << "the controls stay where they are";
    EXPECT_EQ(card->height(), cardHeight) << "the card has its full height from the start";
    EXPECT_LT(opacities.first(), 0.5) << "the answers fade in with the rest";
    // Opacity only grows, and the effect is gone by the end, so the finished area is drawn without
    // it.
    EXPECT_TRUE(std::is_sorted(opacities.begin(), opacities.end()));
    EXPECT_EQ(answers->graphicsEffect(), nullptr) << "drawn directly once in";
}

TEST_F(ChatCardTest, NothingToSendIsIgnored) {
    // An answer of only spaces and a field of only whitespace both trim to nothing, so neither the
    // click nor Return answers, and the chat stays active.
    ChatNotchCard* card = ask({"   "});
    QTest::mouseClick(card->answerButtons()[0], Qt::LeftButton);
    card->inputRow()->field()->setText("  \t ");
    QTest::keyClick(card->inputRow()->field(), Qt::Key_Return);
    EXPECT_FALSE(card->inputRow()->okButton()->isEnabled());
    EXPECT_FALSE(answer.called);
    EXPECT_TRUE(scene.viewModel.chat()->isChatActive());
}

TEST_F(ChatCardTest, ReturnSendsTrimmedTextAndAnImageOnlyAnswerIsEmpty) {
    ChatNotchCard* card = ask();
    EXPECT_TRUE(card->answerButtons().isEmpty()) << "free text only";
    // An image alone enables OK; Return then sends an empty text with that one image.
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
    // Clicking the second image button removes the green image. The wait allows the removal to
    // finish; the remaining buttons are then renumbered, so the blue one becomes "Pasted image 2".
    QTest::mouseClick(card->inputRow()->imageButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->inputRow()->imageButtons().size() == 2; }, 1000));
    EXPECT_EQ(card->inputRow()->imageButtons()[1]->accessibleName(), "Pasted image 2. Click to remove.");
    // Leading spaces and the trailing newline are trimmed; the order of the remaining images is
    // kept.
    card->inputRow()->field()->setText("  at eight \n");
    QTest::mouseClick(card->inputRow()->okButton(), Qt::LeftButton);
    EXPECT_EQ(answer.text, "at eight");
    EXPECT_EQ(answer.images, (QList<QByteArray>{pngBytes(Qt::red), pngBytes(Qt::blue)}));
}

TEST_F(ChatCardTest, DismissAnswersEmptyAndDropsImages) {
    ChatNotchCard* card = ask({"Yes"});
    card->inputRow()->field()->setText("typed");
    card->inputRow()->appendImage(pngBytes(Qt::red));
    // Dismiss answers with empty text and no images, even though text was typed and an image
    // pasted.
    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    EXPECT_TRUE(answer.called);
    EXPECT_EQ(answer.text, "");
    EXPECT_TRUE(answer.images.isEmpty());
}

TEST_F(ChatCardTest, MinimizingKeepsWhatWasTypedAndPasted) {
    ChatNotchCard* card = ask();
    card->inputRow()->field()->setText("half an answer");
    card->inputRow()->appendImage(pngBytes(Qt::red));
    // Minimize, then expand from the strip. The card that comes back still has the text and image,
    // and the question stays unanswered.
    QTest::mouseClick(card->minimizeButton(), Qt::LeftButton);
    auto* strip = scene.waitForCard<MinimizedNotchStrip>();
    ASSERT_TRUE(strip);
    QTest::mouseClick(strip->expandButton(), Qt::LeftButton);
    ChatNotchCard* again = scene.waitForCard<ChatNotchCard>();
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitUntil([&] { return again->showInput(); }, 3000)) << "the reveal runs again";
    EXPECT_EQ(again->inputRow()->text(), "half an answer");
    EXPECT_EQ(again->inputRow()->images().size(), 1);
    EXPECT_FALSE(answer.called);
}

TEST_F(ChatCardTest, AChatReplacingAChatStartsItsOwnReveal) {
    ChatNotchCard* first = ask({"Yes"});
    QPointer<ChatNotchCard> old = first;
    // A second question while the first is open replaces the card. The new card starts with no
    // characters typed and its input hidden, and the first callback is answered with empty text.
    scene.viewModel.applyChat(chatRequest("Dessert?"), [](const QString&) {});
    ASSERT_TRUE(waitUntil([&] { return scene.card<ChatNotchCard>() && scene.card<ChatNotchCard>() != first; }, 1000));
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
    // The clipboard holds both an image and text; plain Ctrl+V takes only the image and leaves the
    // field empty.
    mime->setImageData(QImage::fromData(pngBytes(Qt::green)));
    mime->setText("text too");
    QGuiApplication::clipboard()->setMimeData(mime);
    CardLineEdit* field = card->inputRow()->field();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(card->inputRow()->images().size(), 1);
    EXPECT_EQ(field->text(), "");

    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(card->inputRow()->images().size(), 1) << "Ctrl+Shift+V is not an image paste";

    // With only text on the clipboard, Ctrl+V falls back to an ordinary text paste.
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
    // The router receives the images, while received gets only the text through the compose
    // callback.
    scene.viewModel.compose()->setMessageRouter(
        [&](const QString&, const QList<QByteArray>& images) { routed = images; });
    ComposeNotchCard* card = open();
    ASSERT_TRUE(card);
    // The header reads "talking to" followed by the given name.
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
    // An empty name gives an empty header. With nothing typed or pasted, OK starts disabled.
    ComposeNotchCard* card = open("");
    EXPECT_EQ(card->headerText(), "");
    EXPECT_FALSE(card->inputRow()->okButton()->isEnabled());
    card->inputRow()->appendImage(pngBytes(Qt::red));
    QTest::mouseClick(card->inputRow()->okButton(), Qt::LeftButton);
    EXPECT_EQ(received, QStringList{""});
}

TEST_F(ComposeCardTest, TakesTheKeyboardSoonAfterOpening) {
    ComposeNotchCard* card = open();
    // The window is activated so the field can really take focus; the wait allows focus to arrive
    // some time after opening rather than at once.
    scene.view.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return card->inputRow()->field()->hasFocus(); }, 1000));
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
