#pragma once

#include "cards/games/board_tickers.h"
#include "cards/games/game_board_view.h"

#include <QStringList>

class QLineEdit;

// Hangman in both modes: the word entry while the agent waits for the user's
// word, then the gallows, the masked word and either the letter keyboard
// (the user guesses) or the agent's progress, and at the end who won.
class HangmanView : public GameBoardView {
    Q_OBJECT
public:
    HangmanView(GameViewModel* gameVM, const BoardStyle& style, const QStringList& alphabet, double scale,
                double layoutWidth, QWidget* parent);

    QList<QStringList> letterRows() const;
    QRectF letterRect(const QString& letter) const;
    QRectF okButtonRect() const;
    QLineEdit* wordField() const { return wordField_; }

protected:
    void paintBoard(QPainter& painter) override;
    double computeLayoutHeight() const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr double padding = 8;
    static constexpr double spacing = 14;
    static constexpr double letterSize = 28;
    static constexpr double figureHeight = 120;

    void gameChanged();
    void submitWord();
    bool isLetterEnabled(const QString& letter) const;
    QString letterAt(const QPointF& widgetPos) const;

    double inputRowTop() const;
    double inputRowHeight() const;
    double wordTop() const;
    double areaTop() const;
    double letterGridHeight() const;
    double agentAreaHeight() const;
    double gameOverHeight() const;

    void paintWordInput(QPainter& painter);
    void paintLetterGrid(QPainter& painter);
    void paintAgentArea(QPainter& painter);
    void paintGameOver(QPainter& painter);
    void placeWordField();

    QStringList alphabet_;
    QLineEdit* wordField_;
    ThinkingDots dots_;
    QString pressedLetter_;
    bool pressedOk_ = false;
    int shownWrongGuesses_ = 0;
    bool shownComplete_ = false;
    bool shownAwaiting_ = false;
};
