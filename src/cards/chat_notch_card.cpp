/*
 * Shows a chat question as a revealing card. Once the reveal finishes, it adds a scrollable list
 * of proposed answers and a free-text input row above a control row with minimize and dismiss
 * buttons. An answer button or the input's submit hands trimmed text and any pasted images to the
 * chat view model, while dismissing sends an empty answer. The input's text and images come from
 * the chat draft and are saved back on every change. A 300 ms eased entrance slides and fades the
 * answer area in.
 */
#include "cards/chat_notch_card.h"

#include "cards/answer_button.h"
#include "cards/card_button.h"
#include "cards/card_input_row.h"
#include "cards/card_line_edit.h"
#include "cards/card_motion.h"
#include "cards/card_palette.h"
#include "cards/card_scroll_area.h"
#include "cards/card_symbols.h"
#include "cards/minimize_button.h"
#include "overlay/notch_overlay_view_model.h"
#include "platform/pixel_font.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr double answerSpacing = 10;
constexpr double answerToRowSpacing = 14;
constexpr double rowHorizontalPadding = 14;
constexpr double rowVerticalPadding = 12;
constexpr double controlRowGap = 4;
constexpr double controlRowHeight = 32;
constexpr int focusDelayMs = 100;
}  // namespace

ChatNotchCard::ChatNotchCard(const OverlayCard& card, const QStringList& proposedAnswers, AppSettings* settings,
                             NotchOverlayViewModel* viewModel, double scale, QWidget* parent)
    : RevealingCard(card, settings, viewModel, scale, parent), proposedAnswers_(proposedAnswers) {
    // The accent tints the answer buttons, and in the input row it colours the prompt at 60 %
    // opacity, the icon at 70 % and the enabled OK at full strength.
    const QColor accent = card_.accentColor;
    answerList_ = new QWidget;
    for (const QString& answer : proposedAnswers_) {
        auto* button = new AnswerButton(answer, answerFontSize(), settings_, accent, scale, answerList_);
        // Each button captures its own answer text, and submitAnswer trims it before sending.
        connect(button, &CardButton::clicked, this, [this, answer] { submitAnswer(answer); });
        answers_.append(button);
    }
    answerArea_ = new CardScrollArea(scale, answerList_, this);
    // The answer area and the input stay hidden until sequenceFinished runs at the end of the
    // reveal.
    answerArea_->hide();
    input_ = new CardInputRow(this, settings_, scale,
                              {[accent] { return withOpacity(accent, 0.6); },
                               [accent] { return withOpacity(accent, 0.7); }, [accent] { return accent; }});
    input_->field()->setAccessibleName("Type your answer");
    input_->field()->setAccessibleDescription("Press Return to submit. Paste an image with Ctrl+V.");
    input_->okButton()->setAccessibleName("Submit answer");
    // The draft is restored before contentChanged is connected below, so restoring it triggers no
    // saveDraft or relayout.
    input_->setText(viewModel_->chat()->chatDraftText());
    input_->setImages(viewModel_->chat()->chatDraftImages());
    input_->setVisible(false);
    connect(input_, &CardInputRow::submitRequested, this, [this] { submitAnswer(input_->text()); });

    minimize_ = makeMinimizeButton(scale, settings_, viewModel_, this);

    dismiss_ = new CardButton(
        scale,
        [this](QPainter& painter, const QRectF& rect, const CardButton&) {
            painter.setFont(PixelFont::font(dismissFontSize()));
            painter.setPen(withOpacity(CardPalette::from(*settings_).text, 0.35));
            painter.drawText(rect, Qt::AlignCenter, "DISMISS");
        },
        this);
    dismiss_->setAccessibleName("Dismiss");
    dismiss_->setAccessibleDescription("Double-tap to close this chat");
    connect(dismiss_, &CardButton::clicked, viewModel_,
            [this] { viewModel_->chat()->submitChatAnswer(QString(), {}); });
    // Dismiss lies inside the control row that minimize fills, so it is raised above it.
    dismiss_->raise();
    connect(input_, &CardInputRow::contentChanged, this, [this] {
        saveDraft();
        relayout();
        update();
    });

    setAccessibleName(card_.name + " asks: " + card_.message);
    relayout();
}

void ChatNotchCard::saveDraft() {
    viewModel_->chat()->setChatDraftText(input_->text());
    viewModel_->chat()->setChatDraftImages(input_->images());
}

void ChatNotchCard::submitAnswer(const QString& text) {
    const QString trimmed = text.trimmed();
    // With neither trimmed text nor images, the call does nothing: a field of spaces is not sent,
    // and the input keeps it.
    if (trimmed.isEmpty() && input_->images().isEmpty())
        return;
    // takeImages hands over the row's images; the field's text is not cleared here.
    const QList<QByteArray> images = input_->takeImages();
    viewModel_->chat()->submitChatAnswer(trimmed, images);
}

void ChatNotchCard::willLeave() {
    RevealingCard::willLeave();
    // Once the card starts leaving, pastes no longer go to this row.
    input_->stopWatchingPastes();
}

void ChatNotchCard::sequenceFinished() {
    // showInput_ makes bottomElements, placeBottom and paintBottom include the answer area.
    showInput_ = true;
    // The widgets start fully transparent before they are shown, and the entrance fades them in.
    setAnswerAreaOpacity(0);
    // With no proposed answers the scroll area stays hidden and only the input row shows.
    answerArea_->setVisible(!answers_.isEmpty());
    input_->setVisible(true);
    input_->watchPastes();
    input_->focusSoon(focusDelayMs);
    // Each value both fades the widgets and, through answerAreaEntrance_, slides the area up in
    // placeBottom. DeleteWhenStopped frees the animation when it ends.
    auto* entrance = new QVariantAnimation(this);
    entrance->setStartValue(0.0);
    entrance->setEndValue(1.0);
    entrance->setDuration(300);
    entrance->setEasingCurve(CardMotion::easeOut());
    connect(entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        answerAreaEntrance_ = value.toDouble();
        setAnswerAreaOpacity(answerAreaEntrance_);
        relayout();
        update();
    });
    entrance->start(QAbstractAnimation::DeleteWhenStopped);
    relayout();
    update();
}

QList<QWidget*> ChatNotchCard::answerAreaWidgets() const {
    // The image buttons are read from the row on every call, so buttons added by later pastes are
    // covered too.
    QList<QWidget*> widgets{answerArea_, input_->field(), input_->okButton()};
    for (CardButton* button : input_->imageButtons())
        widgets << button;
    return widgets;
}

// The answer area's widgets fade through effects of their own, which they
// drop once fully in so they draw directly again.
void ChatNotchCard::setAnswerAreaOpacity(double opacity) {
    for (QWidget* widget : answerAreaWidgets()) {
        if (opacity >= 1) {
            // Qt deletes the widget's current effect when it is replaced, so nothing is left over.
            widget->setGraphicsEffect(nullptr);
            continue;
        }
        // An existing effect is reused, so each animation step only changes its opacity.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
}

double ChatNotchCard::freeTextRowHeight() const {
    return input_->layoutHeight() + 2 * rowVerticalPadding;
}

const QList<double>& ChatNotchCard::answerHeights(double contentWidth) {
    // Measuring wraps every answer, so the heights are kept per width and recomputed only when the
    // width changes.
    if (contentWidth == measuredWidth_)
        return answerHeights_;
    measuredWidth_ = contentWidth;
    answerHeights_.clear();
    for (const QString& answer : proposedAnswers_)
        answerHeights_.append(AnswerButton::layoutHeight(answer, answerFontSize(), contentWidth));
    return answerHeights_;
}

double ChatNotchCard::answersHeight(double contentWidth) {
    double height = 0;
    for (double answer : answerHeights(contentWidth))
        height += answer + answerSpacing;
    // The loop adds spacing after every answer and the last one is taken off: heights 30 and 40
    // give 30 + 10 + 40 + 10 − 10 = 80.
    return answers_.isEmpty() ? 0 : height - answerSpacing;
}

double ChatNotchCard::answersToRowSpacing() const {
    return answers_.isEmpty() ? 0 : answerToRowSpacing;
}

double ChatNotchCard::answerAreaHeight(double contentWidth) {
    return answersHeight(contentWidth) + answersToRowSpacing() + freeTextRowHeight();
}

QList<double> ChatNotchCard::bottomElements(double contentWidth) {
    QList<double> elements;
    // Until the input shows, only the control row (a gap of 4 plus a height of 32) takes room
    // below the text.
    if (showInput_)
        elements.append(answerAreaHeight(contentWidth));
    elements.append(controlRowGap + controlRowHeight);
    return elements;
}

double ChatNotchCard::scrollingBottomHeight(double contentWidth) {
    // Only the answers scroll; the input row always keeps its full height.
    return showInput_ ? answersHeight(contentWidth) : 0;
}

// Inside their list the answers move only when the width changes.
void ChatNotchCard::placeAnswers(double contentWidth) {
    if (contentWidth == placedWidth_)
        return;
    placedWidth_ = contentWidth;
    const QList<double>& heights = answerHeights(contentWidth);
    double y = 0;
    for (int i = 0; i < answers_.size(); ++i) {
        // heights[i] matches answers_[i], since both follow proposedAnswers_ in order.
        answers_[i]->setLayoutGeometry(QRectF(0, y, contentWidth, heights[i]));
        y += heights[i] + answerSpacing;
    }
}

void ChatNotchCard::placeBottom(double top, double contentWidth) {
    const double left = 24;
    double controlsTop = top;
    if (showInput_) {
        // The card has its full height at once; only the area's content moves.
        const double shownAnswers = scrollingBottomRoom();
        const double areaHeight = shownAnswers + answersToRowSpacing() + freeTextRowHeight();
        controlsTop += areaHeight + 18;
        // The controls take the area's final height at once, while the area itself slides up from
        // a full area height below. For example, at entrance 0.5 with an area height of 120 it
        // sits 60 lower.
        double y = top + (1 - answerAreaEntrance_) * areaHeight;
        placeAnswers(contentWidth);
        answerArea_->setBarColor(withOpacity(CardPalette::from(*settings_).text, 0.3));
        // The visible height is the room the card leaves, while the content keeps the answers'
        // full height, so the rest scrolls.
        answerArea_->place(QRectF(left, y, contentWidth, shownAnswers), answersHeight(contentWidth));
        y += shownAnswers + answersToRowSpacing();
        freeTextRect_ = QRectF(left, y, contentWidth, freeTextRowHeight());
        // The field is inset by the same padding that freeTextRowHeight added around it.
        input_->place(freeTextRect_.adjusted(rowHorizontalPadding, rowVerticalPadding, -rowHorizontalPadding,
                                             -rowVerticalPadding));
    }
    const QRectF controls(left, controlsTop + controlRowGap, contentWidth, controlRowHeight);
    minimize_->setLayoutGeometry(controls);
    // Dismiss is the text's width plus 20 and its height plus 16, right-aligned and vertically
    // centred on the control row.
    const double dismissWidth = QFontMetricsF(PixelFont::font(dismissFontSize())).horizontalAdvance("DISMISS") + 20;
    const double dismissHeight = QFontMetricsF(PixelFont::font(dismissFontSize())).height() + 16;
    dismiss_->setLayoutGeometry(QRectF(controls.right() - dismissWidth, controls.center().y() - dismissHeight / 2,
                                       dismissWidth, dismissHeight));
}

void ChatNotchCard::paintBottom(QPainter& painter, double, double) {
    if (!showInput_)
        return;
    painter.save();
    // The row's fill, border and painted input parts fade with answerAreaEntrance_, matching the
    // widgets' opacity effects.
    painter.setOpacity(answerAreaEntrance_);
    painter.setPen(QPen(withOpacity(CardPalette::from(*settings_).border, 0.6), 1));
    // An alpha of 13 out of 255 is about a 5 % white wash.
    painter.setBrush(QColor(255, 255, 255, 13));
    painter.drawRoundedRect(freeTextRect_.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    input_->paint(painter);
    painter.restore();
}

#include "moc_chat_notch_card.cpp"
