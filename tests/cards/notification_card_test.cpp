/*
 * Shows notification cards in a CardScene and follows their timed reveal: opening at notch width,
 * widening, stepping an image through pixel frames, typing the text at the set speed, then
 * scheduling collapse. NotificationCardTest::show applies a request with the given appearance
 * value and 0.5, then returns the card once it exists. Most tests take isCollapseScheduled on the
 * notification model as the sign that the sequence has ended. Further tests cover line breaks, the
 * startup card, undecodable or very large images, streamed text that grows, finishes, stalls or
 * belongs to another card, dismissal, replacement and small mode.
 */
#include "card_scene.h"

#include "cards/card_button.h"
#include "cards/card_text.h"
#include "cards/notification_card.h"
#include "support/png_bytes.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

struct NotificationCardTest : ::testing::Test {
    CardScene scene;

    NotificationCard* show(const OneWayCardRequest& request, double appearance = 5) {
        scene.viewModel.apply(request, appearance, 0.5);
        return scene.waitForCard<NotificationCard>();
    }
};

TEST_F(NotificationCardTest, OpensAtNotchWidthWidensRevealsAndTypesThenCompletes) {
    scene.settings.setTextSpeed(5);
    OneWayCardRequest request = overlayRequest("Zuv", "Hello");
    request.imageData = pngBytes(QSize(40, 20));
    NotificationCard* card = show(request);
    ASSERT_TRUE(card);
    // The card opens 185 wide and widens to about 660 before the image shows.
    EXPECT_DOUBLE_EQ(card->cardWidth(), 185);
    EXPECT_EQ(card->visibleChars(), 0);
    EXPECT_FALSE(card->showImage());

    ASSERT_TRUE(waitUntil([&] { return card->showImage(); }, 3000));
    EXPECT_NEAR(card->cardWidth(), 660, 10) << "widened before the image";
    // The image reveals over seven pixel frames, indexed 0 to 6, and no text is typed meanwhile.
    EXPECT_EQ(card->pixelFrames().size(), 7);
    EXPECT_EQ(card->visibleChars(), 0) << "no text while the image reveals";

    QList<int> frameIndexes;
    // Records each new frame index until the reveal completes or 3 s pass; the comma expression
    // starts the clock on the first check.
    for (QElapsedTimer clock;
         !card->revealComplete() && (clock.isValid() || (clock.start(), true)) && clock.elapsed() < 3000;
         QTest::qWait(5)) {
        if (frameIndexes.isEmpty() || frameIndexes.last() != card->pixelFrameIndex())
            frameIndexes.append(card->pixelFrameIndex());
    }
    EXPECT_EQ(frameIndexes.last(), 6);
    // The indexes only move forward and stop on the last frame, with the image fully opaque.
    EXPECT_TRUE(std::is_sorted(frameIndexes.begin(), frameIndexes.end()));
    EXPECT_DOUBLE_EQ(card->imageOpacity(), 1.0);

    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 3000));
    EXPECT_EQ(card->shownText(), "Zuv : Hello");
    // 11 characters: three for the name, three for " : " and five for "Hello".
    EXPECT_EQ(card->visibleChars(), 11);
    EXPECT_DOUBLE_EQ(card->cardWidth(), 660);
}

TEST_F(NotificationCardTest, TypesOneCharacterAtATimeAtTheTextSpeed) {
    scene.settings.setTextSpeed(40.9);
    NotificationCard* card = show(overlayRequest("", "abcdefghij"));
    // Timing starts at the first character, so ten characters leave nine gaps; the bounds allow 20
    // ms early and 300 ms late.
    ASSERT_TRUE(waitUntil([&] { return card->visibleChars() == 1; }, 3000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return card->visibleChars() == 10; }, 3000));
    // Nine waits of 40 ms (the fraction is dropped).
    EXPECT_GE(clock.elapsed(), 9 * 40 - 20);
    EXPECT_LT(clock.elapsed(), 9 * 41 + 300);
    EXPECT_EQ(card->shownText(), "abcdefghij");
}

TEST(NotificationCardText, ALineBreakStartsANewLineAndTypesAsOneCharacter) {
    // Each line break types as one character, and "\r\n" counts as one too, so "a\r\nb" gives 3
    // like "a\nb". With a name, the 6 characters of name and " : " plus 8, 1 and 8 make 23.
    const struct {
        QString name;
        QString message;
        QStringList lines;
        int characters;
    } cases[] = {
        {"", "a\nb", {"a", "b"}, 3},
        {"", "a\r\nb", {"a", "b"}, 3},
        {"", "a\n\nb", {"a", "", "b"}, 4},
        {"Zuv", "line one\nline two", {"Zuv : line one", "line two"}, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A fresh scene for each case, so every card starts its sequence from nothing.
        CardScene scene;
        scene.viewModel.apply(overlayRequest(c.name, c.message), 5, 0.5);
        NotificationCard* card = scene.waitForCard<NotificationCard>();
        ASSERT_TRUE(card);
        ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 3000));
        EXPECT_EQ(card->visibleChars(), c.characters);
        EXPECT_EQ(card->shownText(), cardFullText(c.name, c.message));
        EXPECT_EQ(card->shownLines(), c.lines);
    }
}

TEST_F(NotificationCardTest, TheStartupCardPutsEachSentenceOnItsOwnLine) {
    scene.viewModel.showStartupCard(scene.settings);
    NotificationCard* card = scene.waitForCard<NotificationCard>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 3000));
    EXPECT_EQ(card->shownLines(), QStringList({"Zuv : Systems online.", "Awaiting orders."}));
}

TEST_F(NotificationCardTest, EmptyCardCompletesRightAfterTheReveal) {
    QElapsedTimer clock;
    clock.start();
    NotificationCard* card = show(overlayRequest("", ""));
    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 3000));
    // An empty card still takes the reveal's time, about 1.2 s, before collapse is scheduled, and
    // types nothing.
    EXPECT_GE(clock.elapsed(), 1200 - 20);
    EXPECT_EQ(card->visibleChars(), 0);
}

TEST_F(NotificationCardTest, ImageDataAloneShowsNoImageArea) {
    OneWayCardRequest request = overlayRequest("", "x");
    // Bytes that do not decode give no frames and no image area; the text is still shown.
    request.imageData = QByteArray("not an image");
    NotificationCard* card = show(request);
    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 3000));
    EXPECT_TRUE(card->pixelFrames().isEmpty());
    EXPECT_FALSE(card->showImage());
}

// A PNG of 5,700 pixels square is a few kilobytes and takes a third of a
// second to decode: the worker decodes it while the main thread goes on, and
// the card reveals it once it is there, no larger than a card shows it.
TEST_F(NotificationCardTest, ImageDataIsDecodedOffTheMainThread) {
    OneWayCardRequest request = overlayRequest("Zuv", "Big");
    request.imageData = pngBytes(QSize(5700, 5700));
    scene.viewModel.apply(request, 5, 0.5);
    std::optional<bool> decodedWhenTheLoopCameBack;
    // Queued to run when the event loop next turns. Had decoding blocked the main thread, the card
    // would already have its frames by then, so false shows the work happened elsewhere.
    QMetaObject::invokeMethod(
        &scene.view,
        [&] {
            auto* card = scene.card<NotificationCard>();
            decodedWhenTheLoopCameBack = card && !card->isDecodingImage() && !card->pixelFrames().isEmpty();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return decodedWhenTheLoopCameBack.has_value(); }, 5000));
    EXPECT_FALSE(*decodedWhenTheLoopCameBack);
    NotificationCard* card = scene.card<NotificationCard>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return card->showImage(); }, 30000));
    // The 5700-pixel image ends no larger than 360 by 360.
    EXPECT_EQ(card->pixelFrames().last().size(), QSize(360, 360));
}

TEST_F(NotificationCardTest, StreamedTextIsTypedAsItGrowsAndEndsWhenCleared) {
    NotificationCard* card = show(overlayRequest("Zuv", "placeholder text"));
    // While streaming, the stream's text is shown in place of the card's own message.
    scene.viewModel.notification()->setStreamingOverlayMessage(QString("Hel"));
    ASSERT_TRUE(waitUntil([&] { return card->shownText() == "Zuv : Hel"; }, 3000));
    scene.viewModel.notification()->setStreamingOverlayMessage(QString("Hello there"));
    ASSERT_TRUE(waitUntil([&] { return card->shownText() == "Zuv : Hello there"; }, 3000));
    QTest::qWait(100);
    EXPECT_FALSE(scene.viewModel.notification()->isCollapseScheduled()) << "still streaming";
    // Clearing the stream with nullopt ends streaming; the card then types its own message to the
    // end and collapses.
    scene.viewModel.notification()->setStreamingOverlayMessage(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 1000));
    EXPECT_EQ(card->shownText(), "Zuv : placeholder text") << "the card's own message, typed to its end";
}

// The stream of a cycle that ended keeps its text on its card, typed out.
TEST_F(NotificationCardTest, AFinishedStreamIsTypedToItsEnd) {
    NotificationCard* card = show(overlayRequest("Zuv", ""));
    scene.viewModel.notification()->setStreamingOverlayMessage(QString("The stream broke but here I am."));
    ASSERT_TRUE(waitUntil([&] { return card->visibleChars() > 8; }, 3000));
    // Finishing the stream by card id keeps its text and types it to the end.
    scene.viewModel.notification()->finishStreamingMessage(card->card().id);
    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 5000));
    EXPECT_EQ(card->shownText(), "Zuv : The stream broke but here I am.");
}

// A card never shows a stream that was started for another one, even while
// it is still on screen as the newer card drops in.
TEST_F(NotificationCardTest, AnotherCardsStreamNeverShows) {
    NotificationCard* older = show(overlayRequest("Zuv", "Mine"));
    ASSERT_TRUE(waitUntil([&] { return older->shownText() == "Zuv : Mine"; }, 3000));
    const QPointer<NotificationCard> leaving = older;
    // A newer card is applied and a stream started. The older card, tracked by QPointer until it
    // is deleted, must keep its own text at every 10 ms check for up to a second.
    scene.viewModel.apply(overlayRequest("Bea", ""), 5, 0.5);
    scene.viewModel.notification()->setStreamingOverlayMessage(QString("Not yours"));
    for (QElapsedTimer clock; leaving && (clock.isValid() || (clock.start(), true)) && clock.elapsed() < 1000;
         QTest::qWait(10))
        EXPECT_EQ(leaving->shownText(), "Zuv : Mine");
}

TEST_F(NotificationCardTest, AStalledStreamEndsAfterAboutHalfASecond) {
    NotificationCard* card = show(overlayRequest("", "x"));
    scene.viewModel.notification()->setStreamingOverlayMessage(QString("Hi"));
    ASSERT_TRUE(waitUntil([&] { return card->shownText() == "Hi"; }, 3000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 2000));
    // Once typing has caught up with a stream that stops growing, collapse comes after about 480
    // ms, with 30 ms of slack.
    EXPECT_GE(clock.elapsed(), 480 - 30);
}

// Growing again starts the wait over: the stall is counted from the newest
// text, not from the first time typing caught up.
TEST_F(NotificationCardTest, AStreamThatGrowsAgainIsWaitedForAfresh) {
    NotificationCard* card = show(overlayRequest("", "x"));
    scene.viewModel.notification()->setStreamingOverlayMessage(QString("Hi"));
    ASSERT_TRUE(waitUntil([&] { return card->shownText() == "Hi"; }, 3000));
    // After 300 ms the text grows. Another 250 ms after it is typed, more than 480 ms have passed
    // since the first catch-up, yet nothing is scheduled.
    QTest::qWait(300);
    scene.viewModel.notification()->setStreamingOverlayMessage(QString("Hi there"));
    ASSERT_TRUE(waitUntil([&] { return card->shownText() == "Hi there"; }, 3000));
    QTest::qWait(250);
    EXPECT_FALSE(scene.viewModel.notification()->isCollapseScheduled()) << "an earlier wait gave up";
    EXPECT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 2000));
    EXPECT_EQ(card->shownText(), "Hi there");
}

TEST_F(NotificationCardTest, EmptyStreamWaitsForText) {
    show(overlayRequest("", ""));
    // An empty but present stream keeps the card waiting: after 2 s it has still not collapsed.
    scene.viewModel.notification()->setStreamingOverlayMessage(QString());
    QTest::qWait(2000);
    EXPECT_FALSE(scene.viewModel.notification()->isCollapseScheduled());
}

TEST_F(NotificationCardTest, DismissCollapsesAndStopsTheSequence) {
    QSignalSpy completions(scene.viewModel.notification(), &NotificationCardModel::isExpandedChanged);
    NotificationCard* card = show(overlayRequest("Zuv", "Bye"));
    QPointer<NotificationCard> watched = card;
    // Dismiss collapses the card at once; the card is then deleted, and no collapse is ever
    // scheduled for it.
    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(scene.viewModel.notification()->isExpanded());
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }, 2000)) << "slides away and goes";
    QTest::qWait(1500);
    EXPECT_FALSE(scene.viewModel.notification()->isCollapseScheduled()) << "a removed card never completes";
}

TEST_F(NotificationCardTest, ANewCardStartsOverInPlace) {
    NotificationCard* first = show(overlayRequest("A", "first"));
    ASSERT_TRUE(waitUntil([&] { return first->visibleChars() > 0; }, 3000));
    QPointer<NotificationCard> old = first;
    scene.viewModel.apply(overlayRequest("B", "second"), 5, 0.5);
    ASSERT_TRUE(
        waitUntil([&] { return scene.card<NotificationCard>() && scene.card<NotificationCard>() != first; }, 1000));
    NotificationCard* second = scene.card<NotificationCard>();
    EXPECT_EQ(second->visibleChars(), 0);
    // The second card starts at y 0 with nothing typed, and the first is deleted within 500 ms.
    EXPECT_EQ(second->pos().y(), 0) << "swapped in place, no slide";
    EXPECT_TRUE(waitUntil([&] { return old.isNull(); }, 500));
}

TEST_F(NotificationCardTest, SmallModeScalesTheWholeCard) {
    // Small mode scales the card by 0.515: a 660 width shows as 339.9 on screen, and the widget is
    // 340 wide.
    scene.settings.setSmallMode(true);
    NotificationCard* card = show(overlayRequest("Zuv", "Hi"));
    ASSERT_TRUE(waitUntil([&] { return scene.viewModel.notification()->isCollapseScheduled(); }, 4000));
    // A short text is typed out before the widening spring has settled.
    EXPECT_TRUE(waitUntil([&] { return qFuzzyCompare(card->screenWidth(), 660 * 0.515); }, 1000));
    EXPECT_DOUBLE_EQ(card->screenWidth(), 660 * 0.515);
    EXPECT_EQ(card->width(), 340);
    EXPECT_DOUBLE_EQ(card->scale(), 0.515);
}

}  // namespace
