/*
 * Manages a card's input row: a ">" prompt, one removable thumbnail button per pasted image, a
 * text field and an OK button. All child widgets belong to the card, while the row only lays them
 * out in card layout units and paints the prompt itself. OK is enabled only when there is trimmed
 * text or at least one image, and contentChanged fires whenever either changes. place() must run
 * again after the images change, because rebuilt buttons have no geometry until then.
 */
#include "cards/card_input_row.h"

#include "cards/card_button.h"
#include "cards/card_line_edit.h"
#include "cards/card_palette.h"
#include "cards/card_symbols.h"
#include "platform/pixel_font.h"
#include "state/app_settings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
constexpr double spacing = 10;
}

CardInputRow::CardInputRow(QWidget* card, AppSettings* settings, double scale, Colors colors)
    : QObject(card), card_(card), settings_(settings), scale_(scale), colors_(std::move(colors)) {
    // The field and buttons are parented to the card, not the row, so the card's scaling and
    // deletion apply to them.
    field_ = new CardLineEdit(fontSize(), scale, card);
    field_->setTextColor(CardPalette::from(*settings_).text);
    connect(field_, &QLineEdit::returnPressed, this, &CardInputRow::submitRequested);
    connect(field_, &QLineEdit::textChanged, this, [this] {
        ok_->setEnabled(hasSomethingToSend());
        ok_->update();
        emit contentChanged();
    });
    ok_ = new CardButton(
        scale,
        [this](QPainter& painter, const QRectF& rect, const CardButton&) {
            painter.setFont(PixelFont::font(okFontSize()));
            // Even when disabled, OK is painted, just faintly in the text colour.
            painter.setPen(hasSomethingToSend() ? colors_.okEnabled()
                                                : withOpacity(CardPalette::from(*settings_).text, 0.25));
            painter.drawText(rect, Qt::AlignCenter, "OK");
        },
        card);
    ok_->setEnabled(false);
    connect(ok_, &CardButton::clicked, this, &CardInputRow::submitRequested);
}

double CardInputRow::fontSize() const {
    // Small mode uses larger sizes, so text stays legible after the card is shrunk.
    return scale_ < 1 ? 18 : 12;
}

double CardInputRow::okFontSize() const {
    return scale_ < 1 ? 13.5 : 9;
}

double CardInputRow::iconSize() const {
    return scale_ < 1 ? 15.3 : 10.2;
}

double CardInputRow::okWidth() const {
    return QFontMetricsF(PixelFont::font(okFontSize())).horizontalAdvance("OK") + 8;
}

double CardInputRow::iconWidth() const {
    // Example: 10.2 × 1.25 + 6 = 18.75 units at full size.
    return iconSize() * 1.25 + 6;
}

QString CardInputRow::text() const {
    return field_->text();
}

void CardInputRow::setText(const QString& text) {
    field_->setText(text);
}

void CardInputRow::setImages(const QList<QByteArray>& images) {
    images_ = images;
    rebuildImageButtons();
}

void CardInputRow::appendImage(const QByteArray& png) {
    images_.append(png);
    rebuildImageButtons();
}

void CardInputRow::removeImage(int index) {
    // A stale or out-of-range index is ignored.
    if (index < 0 || index >= images_.size())
        return;
    images_.removeAt(index);
    rebuildImageButtons();
}

QString CardInputRow::trimmedText() const {
    return field_->text().trimmed();
}

bool CardInputRow::hasSomethingToSend() const {
    // Whitespace-only text alone does not count as something to send.
    return !trimmedText().isEmpty() || !images_.isEmpty();
}

QList<QByteArray> CardInputRow::takeImages() {
    // Clears the images and their buttons, handing the data to the caller.
    QList<QByteArray> taken = images_;
    images_.clear();
    rebuildImageButtons();
    return taken;
}

void CardInputRow::rebuildImageButtons() {
    qDeleteAll(imageButtons_);
    imageButtons_.clear();
    // Each button captures its own index; because removal rebuilds every button, the indices stay
    // in step with images_.
    for (int i = 0; i < images_.size(); ++i) {
        auto* button = new CardButton(
            scale_,
            [this](QPainter& painter, const QRectF& rect, const CardButton&) {
                CardSymbols::photoFilled(painter, rect, iconSize(), colors_.icon());
            },
            card_);
        button->setAccessibleName(QString("Pasted image %1. Click to remove.").arg(i + 1));
        connect(button, &CardButton::clicked, this, [this, i] {
            // The buttons are rebuilt inside; let the click finish first.
            QTimer::singleShot(0, this, [this, i] { removeImage(i); });
        });
        // New buttons take the row's current visibility instead of the default.
        button->setVisible(visible_);
        imageButtons_.append(button);
    }
    ok_->setEnabled(hasSomethingToSend());
    ok_->update();
    emit contentChanged();
}

double CardInputRow::layoutHeight() const {
    const double textHeight = QFontMetricsF(PixelFont::font(fontSize())).height();
    // The tallest of the text line, the field and the icon wins.
    return std::max({textHeight, field_->layoutHeight(), iconSize()});
}

void CardInputRow::place(const QRectF& rect) {
    rect_ = rect;
    const double promptWidth = QFontMetricsF(PixelFont::font(fontSize())).horizontalAdvance(">");
    // Layout runs left to right: the prompt and a gap, then the images; two images at full size
    // move x by 2 × (18.75 + 10) = 57.5.
    double x = rect.left() + promptWidth + spacing;
    for (CardButton* button : imageButtons_) {
        button->setLayoutGeometry(QRectF(x, rect.top(), iconWidth(), rect.height()));
        x += iconWidth() + spacing;
    }
    const double okLeft = rect.right() - okWidth();
    const double fieldHeight = field_->layoutHeight();
    field_->setLayoutGeometry(
        QRectF(x, rect.center().y() - fieldHeight / 2, std::max(10.0, okLeft - spacing - x), fieldHeight));
    ok_->setLayoutGeometry(QRectF(okLeft, rect.top(), okWidth(), rect.height()));
    // The text colour is reapplied here so palette changes reach the field on relayout.
    field_->setTextColor(CardPalette::from(*settings_).text);
}

void CardInputRow::paint(QPainter& painter) const {
    painter.setFont(PixelFont::font(fontSize()));
    painter.setPen(colors_.prompt());
    // Uses the rectangle saved by place(), so the prompt is missing until place() has run.
    painter.drawText(rect_, Qt::AlignLeft | Qt::AlignVCenter, ">");
}

void CardInputRow::setVisible(bool visible) {
    visible_ = visible;
    field_->setVisible(visible);
    ok_->setVisible(visible);
    for (CardButton* button : imageButtons_)
        button->setVisible(visible);
}

void CardInputRow::watchPastes() {
    // Each pasted PNG is appended as a new image.
    pasteMonitor_.install([this](const QByteArray& png) { appendImage(png); });
}

void CardInputRow::stopWatchingPastes() {
    pasteMonitor_.uninstall();
    field_->clearFocus();
}

void CardInputRow::focusSoon(int delayMs) {
    // The field is the timer's context, so the focus call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(delayMs, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

#include "moc_card_input_row.cpp"
