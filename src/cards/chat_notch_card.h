#pragma once

#include "cards/revealing_card.h"

#include <QStringList>

class AnswerButton;
class CardButton;
class CardInputRow;
class CardScrollArea;

// The card that asks the user something: it reveals like a notification,
// then offers the proposed answers, a text field and pasted images, and hands
// the answer to the overlay state. It never closes by itself.
class ChatNotchCard : public RevealingCard {
    Q_OBJECT
public:
    ChatNotchCard(const OverlayCard& card, const QStringList& proposedAnswers, AppSettings* settings,
                  NotchOverlayViewModel* viewModel, double scale, QWidget* parent);

    bool showInput() const { return showInput_; }
    CardInputRow* inputRow() const { return input_; }
    const QList<AnswerButton*>& answerButtons() const { return answers_; }
    // The proposed answers: as many as the room allows, the rest by
    // scrolling.
    CardScrollArea* answerArea() const { return answerArea_; }
    CardButton* minimizeButton() const { return minimize_; }
    CardButton* dismissButton() const { return dismiss_; }

    // Return, OK and the answer buttons: the trimmed text with every pasted
    // image; nothing at all when both are empty.
    void submitAnswer(const QString& text);
    void willLeave() override;

protected:
    void sequenceFinished() override;
    QList<double> bottomElements(double contentWidth) override;
    void placeBottom(double top, double contentWidth) override;
    void paintBottom(QPainter& painter, double top, double contentWidth) override;
    double scrollingBottomHeight(double contentWidth) override;

private:
    const QList<double>& answerHeights(double contentWidth);
    double answersHeight(double contentWidth);
    double answersToRowSpacing() const;
    double answerAreaHeight(double contentWidth);
    void placeAnswers(double contentWidth);
    double freeTextRowHeight() const;
    double answerFontSize() const { return sized(12, 18); }
    double dismissFontSize() const { return sized(10.2, 15.3); }
    void saveDraft();
    QList<QWidget*> answerAreaWidgets() const;
    void setAnswerAreaOpacity(double opacity);

    QStringList proposedAnswers_;
    bool showInput_ = false;
    // How far the answer area has come in, 0 to 1: it fades in as it rises
    // from the card's bottom edge.
    double answerAreaEntrance_ = 0;
    QList<AnswerButton*> answers_;
    // Measuring a wrapped answer is costly; a card keeps its width once in.
    QList<double> answerHeights_;
    double measuredWidth_ = -1;
    double placedWidth_ = -1;
    QWidget* answerList_;
    CardScrollArea* answerArea_;
    CardInputRow* input_;
    CardButton* minimize_;
    CardButton* dismiss_;
    QRectF freeTextRect_;
};
