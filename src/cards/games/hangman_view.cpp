/*
 * Draws and drives the hangman board from the view model's state. It shows word entry while the
 * user picks a word for the agent, a letter grid while the user guesses, a status area while the
 * agent guesses, and a game-over area once the game is complete. Vertical positions come from
 * helpers such as wordTop, areaTop and inputRowTop, and the same helpers serve painting,
 * hit-testing and height measurement, so changes must keep them in step. Updates arrive through
 * gameChanged, which may restart the transition, runs or stops the thinking dots, shows or hides
 * the word field, and calls refresh.
 */
#include "cards/games/hangman_view.h"

#include "cards/games/hangman_figure.h"
#include "games/game_view_model.h"
#include "state/system_color.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace BoardPainting;

namespace {

constexpr double figureWidth = 100;
constexpr double letterGap = 5;
constexpr double rowGap = 6;
// The grid wraps after seven letters, so 26 letters make rows of 7, 7, 7 and 5.
constexpr int lettersPerRow = 7;
constexpr double inputPadding = 20;
constexpr double inputSpacing = 16;
constexpr double rowSidePadding = 16;
constexpr double rowItemGap = 8;

// Sorting makes the display independent of the set's iteration order: {Q, E} shows as "E Q".
QString sortedGuesses(const QSet<QString>& guessed) {
    QStringList letters(guessed.begin(), guessed.end());
    letters.sort();
    return letters.join(QLatin1Char(' '));
}

}  // namespace

HangmanView::HangmanView(GameViewModel* gameVM, const BoardStyle& style, const QStringList& alphabet, double scale,
                         double layoutWidth, QWidget* parent)
    : GameBoardView(gameVM, style, scale, layoutWidth, parent), alphabet_(alphabet), wordField_(new QLineEdit(this)) {
    setMouseTracking(true);
    wordField_->setFrame(false);
    wordField_->setPlaceholderText(QString());
    wordField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field is a real child widget that the painter's scale does not reach, so the scale is
    // folded into its font size here.
    QFont fieldFont = style.font(0.9 * scale);
    fieldFont.setCapitalization(QFont::AllUppercase);
    wordField_->setFont(fieldFont);
    QPalette palette = wordField_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, style.textColor);
    palette.setColor(QPalette::Highlight, withOpacity(style.accentColor, 0.5));
    wordField_->setPalette(palette);
    // Removes frame, background and padding so only the typed text shows over the painted row.
    wordField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    connect(wordField_, &QLineEdit::returnPressed, this, &HangmanView::submitWord);

    connect(gameVM, &GameViewModel::hangmanChanged, this, &HangmanView::gameChanged);
    connect(gameVM, &GameViewModel::hangmanAwaitingWordChanged, this, &HangmanView::gameChanged);
    connect(&dots_, &ThinkingDots::ticked, this, qOverload<>(&QWidget::update));
    // Seeded from the current state, so building the view does not trigger a transition by itself.
    shownWrongGuesses_ = gameVM->hangman().wrongGuesses;
    shownComplete_ = gameVM->hangman().isComplete;
    shownAwaiting_ = gameVM->hangmanAwaitingWord();
    gameChanged();
}

void HangmanView::gameChanged() {
    if (!gameVM_)
        return;
    const HangmanState& state = gameVM_->hangman();
    const bool awaiting = gameVM_->hangmanAwaitingWord();
    // A new wrong guess, the end of the game, or a switch into or out of word entry eases the
    // board in again.
    if (state.wrongGuesses != shownWrongGuesses_ || state.isComplete != shownComplete_ || awaiting != shownAwaiting_)
        startTransition();
    shownWrongGuesses_ = state.wrongGuesses;
    shownComplete_ = state.isComplete;
    shownAwaiting_ = awaiting;
    // The dots run only while the agent is thinking during its own guessing. setRunning ignores
    // repeats, so calling it on every change does not restart them.
    dots_.setRunning(!awaiting && !state.isComplete && state.mode == HangmanMode::agentGuesses && state.agentThinking);
    wordField_->setVisible(awaiting);
    // Focus is taken only while the view is shown; otherwise showEvent takes it later.
    if (awaiting && isVisible())
        wordField_->setFocus();
    refresh();
    // Positioned even while hidden, so the field already has its geometry when it appears.
    placeWordField();
}

void HangmanView::showEvent(QShowEvent* event) {
    GameBoardView::showEvent(event);
    if (gameVM_ && gameVM_->hangmanAwaitingWord())
        wordField_->setFocus();
}

void HangmanView::submitWord() {
    if (gameVM_)
        gameVM_->submitHangmanWord(wordField_->text());
    wordField_->clear();
}

QList<QStringList> HangmanView::letterRows() const {
    QList<QStringList> rows;
    // Example: 26 letters give starts 0, 7, 14 and 21, and mid clips the last row to 5 letters.
    for (qsizetype start = 0; start < alphabet_.size(); start += lettersPerRow)
        rows.append(alphabet_.mid(start, lettersPerRow));
    return rows;
}

double HangmanView::inputRowTop() const {
    // Padding, inner padding, the title line, a gap, the subtitle line and a gap, in the same
    // order paintWordInput steps through.
    return padding + inputPadding + style_.lineHeight(0.85) + inputSpacing + style_.lineHeight(0.6) + inputSpacing;
}

double HangmanView::inputRowHeight() const {
    // Tall enough for the ">" prompt, the text field (lineHeight(0.9) + 4) and the OK button
    // (lineHeight(0.75) + 12).
    return std::max({style_.lineHeight(1.0), style_.lineHeight(0.9) + 4, style_.lineHeight(0.75) + 12});
}

double HangmanView::wordTop() const {
    return padding + figureHeight + spacing;
}

double HangmanView::areaTop() const {
    // Room for the word line plus an 8-unit gap; the word itself is drawn 4 below wordTop.
    return wordTop() + style_.lineHeight(1.15) + 8 + spacing;
}

double HangmanView::letterGridHeight() const {
    const qsizetype rows = letterRows().size();
    // Example: four rows take 4 * letterSize + 3 * 6; an empty alphabet takes 0.
    return rows * letterSize + std::max<qsizetype>(0, rows - 1) * rowGap;
}

double HangmanView::agentAreaHeight() const {
    // The same status height paintAgentArea uses, plus the guessed-letters line once any letter
    // has been guessed.
    double height = std::max(style_.lineHeight(1.4), style_.lineHeight(0.55));
    if (gameVM_ && !gameVM_->hangman().guessedLetters.isEmpty())
        height += 8 + style_.lineHeight(0.5);
    return height;
}

double HangmanView::gameOverHeight() const {
    return style_.lineHeight(1.1) + 8 + style_.lineHeight(0.8);
}

double HangmanView::computeLayoutHeight() const {
    if (!gameVM_)
        return 2 * padding;
    if (gameVM_->hangmanAwaitingWord())
        return inputRowTop() + inputRowHeight() + inputPadding + padding;
    const HangmanState& state = gameVM_->hangman();
    double area = letterGridHeight();
    // Game over takes precedence over the mode; otherwise agent mode replaces the grid with the
    // status area.
    if (state.isComplete)
        area = gameOverHeight();
    else if (state.mode == HangmanMode::agentGuesses)
        area = agentAreaHeight();
    return areaTop() + area + padding;
}

QRectF HangmanView::okButtonRect() const {
    const QFont font = style_.font(0.75);
    const QSizeF size(textWidth(QStringLiteral("OK"), font) + 20, style_.lineHeight(0.75) + 12);
    // Right-aligned inside the row padding and centred vertically in the input row.
    const double right = layoutWidth() - rowSidePadding;
    return QRectF(right - size.width(), inputRowTop() + (inputRowHeight() - size.height()) / 2, size.width(),
                  size.height());
}

void HangmanView::placeWordField() {
    const double promptWidth = textWidth(QStringLiteral(">"), style_.font(1.0));
    // The field runs from just after the ">" prompt to just before OK; max clamps its width to
    // zero when the row is too narrow.
    const double left = rowSidePadding + promptWidth + rowItemGap;
    const double right = okButtonRect().left() - rowItemGap;
    const double height = style_.lineHeight(0.9) + 4;
    const QRectF field(left, inputRowTop() + (inputRowHeight() - height) / 2, std::max(0.0, right - left), height);
    // Converted to widget pixels because the field is a child widget, not painted content.
    wordField_->setGeometry(toWidget(field).toAlignedRect());
}

QRectF HangmanView::letterRect(const QString& letter) const {
    const QList<QStringList> rows = letterRows();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const qsizetype column = rows[row].indexOf(letter);
        if (column < 0)
            continue;
        // Each row is centred on its own, so the shorter last row sits narrower: 5 letters take 5
        // * letterSize + 4 * 5.
        const double rowWidth = rows[row].size() * letterSize + (rows[row].size() - 1) * letterGap;
        const double left = (layoutWidth() - rowWidth) / 2 + column * (letterSize + letterGap);
        return QRectF(left, areaTop() + row * (letterSize + rowGap), letterSize, letterSize);
    }
    // A letter missing from the alphabet yields an empty rectangle, which contains no point, so it
    // is never hit.
    return {};
}

bool HangmanView::isLetterEnabled(const QString& letter) const {
    // Reached only with a letter from letterAt or after a gameVM_ check, so a view model exists
    // here.
    const HangmanState& state = gameVM_->hangman();
    // Letters stay disabled while the agent is thinking, even in user-guess mode.
    return !state.guessedLetters.contains(letter) && !state.agentThinking;
}

QString HangmanView::letterAt(const QPointF& widgetPos) const {
    // Letters respond only during play in user-guess mode, so no other state yields a hit.
    if (!gameVM_ || gameVM_->hangmanAwaitingWord() || gameVM_->hangman().isComplete ||
        gameVM_->hangman().mode != HangmanMode::userGuesses) {
        return {};
    }
    const QPointF pos = toLayout(widgetPos);
    for (const QString& letter : alphabet_) {
        if (letterRect(letter).contains(pos))
            return letter;
    }
    return {};
}

void HangmanView::mouseMoveEvent(QMouseEvent* event) {
    const QString letter = letterAt(event->position());
    // OK counts only while the word input is shown.
    const bool overOk =
        gameVM_ && gameVM_->hangmanAwaitingWord() && okButtonRect().contains(toLayout(event->position()));
    const bool clickable = overOk || (!letter.isEmpty() && isLetterEnabled(letter));
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HangmanView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // An action fires only if the press and the release land on the same letter or on OK;
    // releasing elsewhere cancels it.
    pressedLetter_ = letterAt(event->position());
    pressedOk_ = gameVM_ && gameVM_->hangmanAwaitingWord() && okButtonRect().contains(toLayout(event->position()));
}

void HangmanView::mouseReleaseEvent(QMouseEvent* event) {
    // Press state is cleared first, so every release ends the gesture, including an ignored one.
    const QString pressed = std::exchange(pressedLetter_, QString());
    const bool pressedOk = std::exchange(pressedOk_, false);
    if (event->button() != Qt::LeftButton || !gameVM_)
        return;
    if (pressedOk && okButtonRect().contains(toLayout(event->position()))) {
        submitWord();
        return;
    }
    // Enabled state is checked again at release, since the game may have changed since the press.
    if (!pressed.isEmpty() && letterAt(event->position()) == pressed && isLetterEnabled(pressed))
        gameVM_->hangmanGuess(pressed);
}

void HangmanView::paintBoard(QPainter& painter) {
    if (!gameVM_)
        return;
    if (gameVM_->hangmanAwaitingWord()) {
        paintWordInput(painter);
        return;
    }
    const HangmanState& state = gameVM_->hangman();
    // The figure is centred horizontally at the top padding, with the masked word drawn below it.
    HangmanFigure{state.wrongGuesses, style_.textColor, style_.borderColor, figureWidth, figureHeight}.paint(
        painter, QPointF((layoutWidth() - figureWidth) / 2, padding));
    drawCentredText(painter, QRectF(0, wordTop() + 4, layoutWidth(), style_.lineHeight(1.15)), state.displayWord(),
                    style_.font(1.15), style_.textColor, 4);
    // The same order of checks as computeLayoutHeight: completion first, then mode.
    if (state.isComplete)
        paintGameOver(painter);
    else if (state.mode == HangmanMode::agentGuesses)
        paintAgentArea(painter);
    else
        paintLetterGrid(painter);
}

void HangmanView::paintWordInput(QPainter& painter) {
    double top = padding + inputPadding;
    drawCentredText(painter, QRectF(0, top, layoutWidth(), style_.lineHeight(0.85)), QStringLiteral("TYPE A WORD"),
                    style_.font(0.85), style_.accentColor);
    top += style_.lineHeight(0.85) + inputSpacing;
    drawCentredText(painter, QRectF(0, top, layoutWidth(), style_.lineHeight(0.6)),
                    QStringLiteral("The agent will try to guess it!"), style_.font(0.6),
                    withOpacity(style_.textColor, 0.6));
    const QFont promptFont = style_.font(1.0);
    const double promptWidth = textWidth(QStringLiteral(">"), promptFont);
    drawCentredText(painter, QRectF(rowSidePadding, inputRowTop(), promptWidth, inputRowHeight()), QStringLiteral(">"),
                    promptFont, style_.accentColor);
    const QRectF ok = okButtonRect();
    fillAndStrokeInside(painter, ok, 4, Qt::transparent, withOpacity(style_.accentColor, 0.5), 1);
    drawCentredText(painter, ok, QStringLiteral("OK"), style_.font(0.75), style_.accentColor);
}

void HangmanView::paintLetterGrid(QPainter& painter) {
    const HangmanState& state = gameVM_->hangman();
    const QSet<QString> wordLetters = state.wordLetters();
    const QFont font = style_.font(0.55);
    for (const QString& letter : alphabet_) {
        const bool guessed = state.guessedLetters.contains(letter);
        QColor text = withOpacity(style_.textColor, 0.85);
        // Unguessed letters get a faint fill; guessed ones turn green if the word contains them
        // and red otherwise.
        QColor fill = withOpacity(Qt::white, 0.03);
        QColor border = withOpacity(style_.borderColor, 0.4);
        if (guessed && wordLetters.contains(letter)) {
            text = SystemColor::green;
            fill = withOpacity(SystemColor::green, 0.1);
            border = withOpacity(style_.borderColor, 0.2);
        } else if (guessed) {
            text = withOpacity(SystemColor::red, 0.5);
            fill = withOpacity(SystemColor::red, 0.08);
            border = withOpacity(style_.borderColor, 0.2);
        }
        const QRectF rect = letterRect(letter);
        fillAndStrokeInside(painter, rect, 4, fill, border, 1);
        drawCentredText(painter, rect, letter, font, text);
    }
}

void HangmanView::paintAgentArea(QPainter& painter) {
    const HangmanState& state = gameVM_->hangman();
    const double top = areaTop();
    const double statusHeight = std::max(style_.lineHeight(1.4), style_.lineHeight(0.55));
    const QRectF status(0, top, layoutWidth(), statusHeight);
    // The animated dots show while the agent is thinking; otherwise a fixed label does.
    if (state.agentThinking)
        drawCentredText(painter, status, dots_.text(), style_.font(1.4), withOpacity(style_.accentColor, 0.6));
    else
        drawCentredText(painter, status, QStringLiteral("AGENT IS GUESSING..."), style_.font(0.55),
                        withOpacity(style_.accentColor, 0.7));
    if (state.guessedLetters.isEmpty())
        return;
    drawCentredText(painter, QRectF(0, status.bottom() + 8, layoutWidth(), style_.lineHeight(0.5)),
                    sortedGuesses(state.guessedLetters), style_.font(0.5), withOpacity(style_.textColor, 0.4));
}

void HangmanView::paintGameOver(QPainter& painter) {
    const HangmanState& state = gameVM_->hangman();
    QString title;
    QColor color;
    if (state.mode == HangmanMode::agentGuesses) {
        // In agent mode, won refers to the agent, whose win is drawn in the accent colour.
        title = state.won ? QStringLiteral("AGENT WINS!") : QStringLiteral("AGENT LOSES!");
        color = state.won ? style_.accentColor : SystemColor::red;
    } else {
        title = state.won ? QStringLiteral("YOU WIN!") : QStringLiteral("YOU LOSE!");
        color = state.won ? SystemColor::green : SystemColor::red;
    }
    const double top = areaTop();
    painter.save();
    // transition can overshoot past 1 with OutBack, so it is clamped to a valid opacity.
    painter.setOpacity(std::clamp(transition(), 0.0, 1.0));
    drawGlowingText(painter, QRectF(0, top, layoutWidth(), style_.lineHeight(1.1)), title, style_.font(1.1), color, 0.5,
                    6);
    drawCentredText(painter, QRectF(0, top + style_.lineHeight(1.1) + 8, layoutWidth(), style_.lineHeight(0.8)),
                    state.word, style_.font(0.8), withOpacity(style_.textColor, 0.6), 3);
    painter.restore();
}

#include "moc_hangman_view.cpp"
