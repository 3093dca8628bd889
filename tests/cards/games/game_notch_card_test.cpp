/*
 * Tests the game card shown in the notch: its size at each scale, the title and board it takes
 * from the game view model, the dismiss button and the key monitor's lifetime. It also covers how
 * the tic-tac-toe, snake and hangman boards take clicks and draw. A fixture builds settings and a
 * GameViewModel with short timings, and showCard puts a GameNotchCard over them. Tests play
 * through the board with QTest clicks or through the model's own calls, then read state back from
 * the model.
 */
#include "cards/games/game_notch_card.h"
#include "cards/games/game_card_button.h"
#include "cards/games/hangman_view.h"
#include "cards/games/snake_game_view.h"
#include "cards/games/tic_tac_toe_view.h"
#include "games/game_view_model.h"
#include "games/tic_tac_toe_engine.h"
#include "support/temp_home.h"

#include "platform/pixel_font.h"
#include "state/app_settings.h"
#include "state/color.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString accentHex = QStringLiteral("#FF8800");

// Agent replies, snake steps and hangman pauses are cut to 10 ms, so games play out within the
// waits below; the result delay stays at 5 s.
GameTimings quickTimings() {
    GameTimings timings;
    timings.agentReplyDelay = 10ms;
    timings.snakeStepInterval = 10ms;
    timings.resultDelay = 5000ms;
    timings.hangmanFirstPause = 10ms;
    timings.hangmanThinking = 10ms;
    timings.hangmanPause = 10ms;
    return timings;
}

// An 8 by 8 PNG face in light blue with a white diagonal, passed wherever a game takes the agent's
// face.
QByteArray faceData() {
    QImage face(8, 8, QImage::Format_ARGB32);
    face.fill(QColor("#7FD6FF"));
    for (int i = 0; i < 8; ++i)
        face.setPixelColor(i, i, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "PNG");
    return bytes;
}

// Renders land in ZUV_GAME_GALLERY_DIR when it is set, to be looked at.
void keep(QWidget& card, const QString& name) {
    const QString dir = qEnvironmentVariable("ZUV_GAME_GALLERY_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Rendered at device pixel ratio 2 onto dark grey, so the picture is twice the widget size in
    // pixels.
    QImage image(card.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor("#404040"));
    card.render(&image);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QImage grab(QWidget& widget) {
    // A 1:1 render onto a transparent image, so pixel positions match widget points.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Boards are shown at scale 1 below, so layout and widget points agree.
class GameNotchCardTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // Registers the pixel font from the build directory once for the whole suite.
        PixelFont::registerFont({qEnvironmentVariable("ZUV_BUILD_DIR") + QStringLiteral("/resources/fonts")});
    }

    TempHome home;
    AppSettings settings;
    GameViewModel game{quickTimings()};

    std::unique_ptr<GameNotchCard> showCard(double scale = 1.0) {
        // Made without a parent and shown as a window of its own; the unique_ptr deletes it when
        // the test ends.
        auto card = std::make_unique<GameNotchCard>(&game, &settings, scale, nullptr);
        card->show();
        return card;
    }
};

TEST_F(GameNotchCardTest, CardSizeFollowsTheScale) {
    game.startTicTacToe("Zuv", accentHex, faceData());
    struct Case {
        bool smallMode;
        double scale;
        int width;
        double baseFont;
    };
    // Small mode at 0.515 makes the 660-wide card 340 wide (660 × 0.515 ≈ 339.9), with a base font
    // of 18 instead of 12.
    for (const Case& c : {Case{false, 1.0, 660, 12}, Case{true, 0.515, 340, 18}}) {
        settings.setSmallMode(c.smallMode);
        auto card = showCard(c.scale);
        EXPECT_EQ(card->width(), c.width);
        EXPECT_EQ(card->baseFontSize(), c.baseFont);
        // The height is the layout height times the scale, within one point for rounding.
        EXPECT_NEAR(card->height(), card->layoutSize().height() * c.scale, 1.0);
        keep(*card, c.smallMode ? "card_small_mode" : "card_normal");
    }
}

TEST_F(GameNotchCardTest, TitleAndBoardFollowTheActiveGame) {
    // The card is built before any game starts, then follows each start and the dismiss without
    // being rebuilt.
    auto card = showCard();
    EXPECT_EQ(card->title(), "");
    EXPECT_EQ(card->board(), nullptr);

    game.startTicTacToe("Zuv", accentHex, {});
    EXPECT_EQ(card->title(), "TIC-TAC-TOE");
    EXPECT_NE(qobject_cast<TicTacToeView*>(card->board()), nullptr);
    keep(*card, "card_without_face");

    game.startSnake("Zuv", accentHex, {});
    EXPECT_EQ(card->title(), "SNAKE");
    EXPECT_NE(qobject_cast<SnakeGameView*>(card->board()), nullptr);

    // A face that is not an image still starts the game.
    game.startHangman("cat", HangmanMode::userGuesses, "Zuv", accentHex, "not an image");
    EXPECT_EQ(card->title(), "HANGMAN");
    EXPECT_NE(qobject_cast<HangmanView*>(card->board()), nullptr);
    keep(*card, "card_face_not_an_image");

    const int before = card->height();
    game.dismiss();
    EXPECT_EQ(card->title(), "");
    EXPECT_EQ(card->board(), nullptr);
    EXPECT_LT(card->height(), before) << "no board after a dismiss, only header and DISMISS";
    keep(*card, "card_dismissed");
}

TEST_F(GameNotchCardTest, ALineBreakInTheNameStartsASecondHeaderLine) {
    game.startSnake("Zuv", accentHex, {});
    auto card = showCard();
    const double oneLine = card->layoutSize().height();
    game.startSnake("Zuv\nthe Brave", accentHex, {});
    BoardStyle style;
    style.fontSize = card->baseFontSize();
    // The second line adds one line height, at 0.75, for the card's base font size.
    EXPECT_DOUBLE_EQ(card->layoutSize().height(), oneLine + style.lineHeight(0.75));
    keep(*card, "card_name_over_two_lines");
}

TEST_F(GameNotchCardTest, DismissButtonEndsTheGame) {
    QStringList results;
    game.completionHandler = [&](const GameResult& result) { results.append(result.description()); };
    game.startSnake("Zuv", accentHex, {});
    auto card = showCard();
    EXPECT_EQ(card->dismissButton()->accessibleName(), "Dismiss");
    EXPECT_EQ(card->dismissButton()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    // The click ends the snake, and the completion handler gets its result once, with a score of
    // 0.
    EXPECT_EQ(results, QStringList{"Snake game over. Score: 0."});
    EXPECT_EQ(game.activeGame(), std::nullopt);
    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    EXPECT_EQ(results.size(), 1) << "a second press changes nothing";
}

TEST_F(GameNotchCardTest, KeyMonitorLivesWhileACardShows) {
    game.startSnake("Zuv", accentHex, {});
    auto first = showCard();
    EXPECT_TRUE(game.isGameKeyMonitorInstalled());

    // A new game while the card stays: the monitor comes back.
    game.startSnake("Zuv", accentHex, {});
    EXPECT_TRUE(game.isGameKeyMonitorInstalled());

    // Old and new card on screen together: only the last one's going counts.
    auto second = showCard();
    // Destroying the first card leaves the monitor in place, because the second card still shows.
    first.reset();
    EXPECT_TRUE(game.isGameKeyMonitorInstalled());
    second->hide();
    EXPECT_FALSE(game.isGameKeyMonitorInstalled());
}

TEST_F(GameNotchCardTest, TicTacToeBoardTakesClicksOnlyOnFreeCells) {
    game.startTicTacToe("Zuv", accentHex, faceData());
    auto card = showCard();
    auto* board = qobject_cast<TicTacToeView*>(card->board());
    ASSERT_NE(board, nullptr);
    keep(*card, "tic_tac_toe_empty");

    // Cell centres come from the board's own cellRect, which at scale 1 equals widget points.
    QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(0).center().toPoint());
    EXPECT_EQ(game.ticTacToe().board[0], TicTacToeCell::x);
    // The user plays X in cell 0, and the agent starts thinking.
    EXPECT_TRUE(game.ticTacToe().agentThinking);
    keep(*card, "tic_tac_toe_thinking");
    QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(1).center().toPoint());
    EXPECT_EQ(game.ticTacToe().board[1], TicTacToeCell::empty) << "every cell is disabled while the agent thinks";

    ASSERT_TRUE(waitUntil([&] { return !game.ticTacToe().agentThinking; }, 1000));
    // Cell 4 holds the agent's reply, so the click leaves the turn with X.
    QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(4).center().toPoint());
    EXPECT_EQ(game.ticTacToe().currentPlayer, TicTacToeCell::x) << "the agent's cell takes no click";
    keep(*card, "tic_tac_toe_agent_replied");

    // The user plays 1 then 2; the agent completes the column 0, 3, 6.
    for (int index : {1, 2, 5}) {
        // Each round waits out the agent and stops early if a result is in; cell 5 is played only
        // if none has come.
        ASSERT_TRUE(waitUntil([&] { return !game.ticTacToe().agentThinking; }, 1000));
        if (game.ticTacToe().result)
            break;
        QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(index).center().toPoint());
    }
    ASSERT_TRUE(waitUntil([&] { return game.ticTacToe().result.has_value(); }, 1000));
    QTest::qWait(400);  // the banner's entrance
    keep(*card, "tic_tac_toe_you_lose");

    // A winning square is tinted with the accent; other squares are not.
    const QImage image = grab(*board);
    const auto line = game.ticTacToe().winningLine;
    ASSERT_TRUE(line.has_value());
    int plainCell = 0;
    // Finds the lowest cell index outside the winning line, to compare against.
    while (std::find(line->begin(), line->end(), plainCell) != line->end())
        ++plainCell;
    // Samples a point 4 in from each cell's top-left corner.
    const QColor winning = image.pixelColor(board->cellRect((*line)[0]).topLeft().toPoint() + QPoint(4, 4));
    const QColor plain = image.pixelColor(board->cellRect(plainCell).topLeft().toPoint() + QPoint(4, 4));
    // The accent #FF8800 is heavy in red, so the tinted square reads more than 10 higher in red.
    EXPECT_GT(winning.red(), plain.red() + 10);
}

// The user's moves come from the full search too, so every game is decided
// by the board alone.
void playPerfectUser(GameViewModel& game, TicTacToeView& board) {
    // Loops until the game has a result, each time waiting out the agent, asking the engine's hard
    // search for X's best move and clicking that cell.
    while (!game.ticTacToe().result) {
        ASSERT_TRUE(waitUntil([&] { return !game.ticTacToe().agentThinking; }, 1000));
        if (game.ticTacToe().result)
            break;
        const auto move =
            TicTacToeEngine::bestMove(game.ticTacToe().board, TicTacToeCell::x, TicTacToeDifficulty::hard);
        // An ASSERT in a void helper returns only from the helper, which also ends the loop on
        // failure.
        ASSERT_TRUE(move.has_value());
        QTest::mouseClick(&board, Qt::LeftButton, {}, board.cellRect(*move).center().toPoint());
    }
}

TEST_F(GameNotchCardTest, PerfectPlayOnBothSidesIsADraw) {
    QStringList results;
    game.completionHandler = [&](const GameResult& result) { results.append(result.description()); };
    game.startTicTacToe("Zuv", accentHex, faceData());
    auto card = showCard();
    auto* board = qobject_cast<TicTacToeView*>(card->board());
    ASSERT_NE(board, nullptr);
    playPerfectUser(game, *board);
    EXPECT_EQ(game.ticTacToe().result, TicTacToeResult::draw());
    EXPECT_FALSE(game.ticTacToe().winningLine.has_value());
    // Leaves time for the result banner's entrance before the render.
    QTest::qWait(400);
    keep(*card, "tic_tac_toe_draw");
    game.dismiss();
    EXPECT_EQ(results, QStringList{"Tic-tac-toe ended in a draw."});
}

// Only for the gallery: an easy agent loses to perfect play sooner or later.
TEST_F(GameNotchCardTest, GalleryUserWin) {
    if (qEnvironmentVariableIsEmpty("ZUV_GAME_GALLERY_DIR"))
        GTEST_SKIP() << "renders only";
    settings.setTicTacToeDifficulty(TicTacToeDifficulty::easy);
    // The model reads the difficulty from these settings, so the agent plays easy.
    game.settings = &settings;
    auto card = showCard();
    // Up to 30 games, stopping at the first one the user wins; if none is won, the last game is
    // rendered anyway.
    for (int round = 0; round < 30; ++round) {
        game.startTicTacToe("Zuv", accentHex, faceData());
        playPerfectUser(game, *qobject_cast<TicTacToeView*>(card->board()));
        if (game.ticTacToe().result == TicTacToeResult::win(TicTacToeCell::x))
            break;
    }
    QTest::qWait(400);
    keep(*card, "tic_tac_toe_you_win");
}

TEST_F(GameNotchCardTest, ClicksLandOnTheSquareShownInSmallMode) {
    settings.setSmallMode(true);
    game.startTicTacToe("Zuv", accentHex, {});
    auto card = showCard(0.515);
    auto* board = qobject_cast<TicTacToeView*>(card->board());
    ASSERT_NE(board, nullptr);
    // Scales the layout-point centre of cell 8 by 0.515 to get where that cell appears in widget
    // points.
    const QPoint shown = (board->cellRect(8).center() * 0.515).toPoint();
    QTest::mouseClick(board, Qt::LeftButton, {}, shown);
    EXPECT_EQ(game.ticTacToe().board[8], TicTacToeCell::x);
    keep(*card, "tic_tac_toe_small_mode_move");
}

TEST_F(GameNotchCardTest, SnakeBoardDrawsHeadBodyAndFood) {
    game.startSnake("Zuv", accentHex, {});
    auto card = showCard();
    auto* board = qobject_cast<SnakeGameView*>(card->board());
    ASSERT_NE(board, nullptr);
    const int waitingHeight = card->height();
    keep(*card, "snake_waiting");

    const QImage image = grab(*board);
    const QRectF grid = board->gridRect();
    // Grid cells are 19 points apart with a 2-point inset, and +9 reaches a cell's centre.
    auto cellCentre = [&](int x, int y) { return QPointF(grid.left() + 2 + x * 19 + 9, grid.top() + 2 + y * 19 + 9); };
    // At the start the head sits at cell (5, 5), with the body to its left at (4, 5).
    EXPECT_EQ(image.pixelColor(cellCentre(5, 5).toPoint()), Color::fromHex(accentHex)) << "head";
    const QColor body = image.pixelColor(cellCentre(4, 5).toPoint());
    EXPECT_NE(body, Color::fromHex(accentHex));
    EXPECT_GT(body.red(), 150) << "body in the accent at 0.7";
    const GridPos food = game.snake().food;
    // The start prompt may be written across the food's cell.
    const QRect foodCell = QRectF(cellCentre(food.x, food.y) - QPointF(8, 8), QSizeF(16, 16)).toRect();
    // Scans the 16 by 16 square around the food's centre for the food colour, because a sample at
    // the centre alone could hit the prompt.
    bool foodShown = false;
    for (int y = foodCell.top(); y <= foodCell.bottom(); ++y)
        for (int x = foodCell.left(); x <= foodCell.right(); ++x)
            foodShown = foodShown || image.pixelColor(x, y) == QColor("#FF4444");
    EXPECT_TRUE(foodShown) << "food at " << food.x << "," << food.y;

    // The first direction starts the game; heading down at 10 ms a step, the snake ends within the
    // 2 s wait.
    game.snakeChangeDirection(SnakeDirection::down);
    EXPECT_LT(card->height(), waitingHeight) << "the key hint goes once the game starts";
    ASSERT_TRUE(waitUntil([&] { return game.snake().isGameOver; }, 2000));
    QTest::qWait(400);
    keep(*card, "snake_game_over");
}

TEST_F(GameNotchCardTest, HangmanKeyboardAndEndings) {
    game.startHangman("cat", HangmanMode::userGuesses, "Zuv", accentHex, faceData());
    auto card = showCard();
    auto* board = qobject_cast<HangmanView*>(card->board());
    ASSERT_NE(board, nullptr);
    QList<int> rowSizes;
    for (const QStringList& row : board->letterRows())
        rowSizes.append(int(row.size()));
    // The 26 letters sit in rows of 7, 7, 7 and 5.
    EXPECT_EQ(rowSizes, (QList<int>{7, 7, 7, 5}));
    keep(*card, "hangman_user_new");

    // A is in CAT and Z is not; the second Z click is ignored, which leaves one wrong guess.
    QTest::mouseClick(board, Qt::LeftButton, {}, board->letterRect("A").center().toPoint());
    QTest::mouseClick(board, Qt::LeftButton, {}, board->letterRect("Z").center().toPoint());
    QTest::mouseClick(board, Qt::LeftButton, {}, board->letterRect("Z").center().toPoint());
    EXPECT_EQ(game.hangman().guessedLetters, (QSet<QString>{"A", "Z"}));
    EXPECT_EQ(game.hangman().wrongGuesses, 1) << "a guessed letter takes no second click";
    keep(*card, "hangman_user_guessing");

    for (const char* letter : {"B", "D", "E", "F", "G"})
        game.hangmanGuess(letter);
    // Five more wrong letters after Z make six, which completes the game as a loss.
    EXPECT_TRUE(game.hangman().isComplete);
    QTest::qWait(400);
    keep(*card, "hangman_user_lost");
    // Restarts on the same card; C, A and T then reveal the whole word.
    game.startHangman("cat", HangmanMode::userGuesses, "Zuv", accentHex, faceData());
    for (const char* letter : {"C", "A", "T"})
        game.hangmanGuess(letter);
    QTest::qWait(400);
    keep(*card, "hangman_user_won");
}

TEST_F(GameNotchCardTest, HangmanWordEntryForTheAgent) {
    game.startHangman("", HangmanMode::agentGuesses, "Zuv", accentHex, faceData());
    auto card = showCard();
    auto* board = qobject_cast<HangmanView*>(card->board());
    ASSERT_NE(board, nullptr);
    QLineEdit* field = board->wordField();
    ASSERT_TRUE(field->isVisible());
    keep(*card, "hangman_agent_word_entry");

    for (const char* refused : {"", "   ", "c4t", "mo on"}) {
        // An empty entry, a blank one, a digit and an inner space are each refused, and the model
        // keeps waiting for a word.
        field->setText(refused);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(game.hangmanAwaitingWord()) << refused;
        EXPECT_EQ(field->text(), "") << "the field empties after every submit";
    }
    // Outer spaces are trimmed and the word is stored in upper case; the OK button submits just as
    // Return does.
    field->setText(" moon ");
    QTest::mouseClick(board, Qt::LeftButton, {}, board->okButtonRect().center().toPoint());
    EXPECT_FALSE(game.hangmanAwaitingWord());
    EXPECT_EQ(game.hangman().word, "MOON");
    EXPECT_FALSE(field->isVisible());

    // The agent now guesses on its own with 10 ms pauses, and two guesses show it has started.
    ASSERT_TRUE(waitUntil([&] { return game.hangman().guessedLetters.size() >= 2; }, 2000));
    keep(*card, "hangman_agent_guessing");
    ASSERT_TRUE(waitUntil([&] { return game.hangman().isComplete; }, 3000));
    QTest::qWait(400);
    keep(*card, "hangman_agent_finished");
}

}  // namespace
