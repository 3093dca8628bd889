/*
 * Builds the card for writing a message to a character: an optional "talking to" header, an input
 * row and a minimize button, stacked top to bottom. Each edit in the row is copied into the
 * compose model's draft, so a card built later starts from the same text and images. Return or OK
 * passes the trimmed text and the taken images to the compose model. relayout computes the stack
 * and the card's layout size, and paintContent draws the header and the input row.
 */
#include "cards/compose_notch_card.h"

#include "cards/card_button.h"
#include "cards/card_input_row.h"
#include "cards/card_line_edit.h"
#include "cards/card_motion.h"
#include "cards/card_palette.h"
#include "cards/card_symbols.h"
#include "cards/minimize_button.h"
#include "overlay/notch_overlay_view_model.h"
#include "platform/pixel_font.h"
#include "state/app_settings.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double composeSidePadding = 24;
constexpr double composeTopPadding = 26;
constexpr double composeBottomPadding = 18;
constexpr double composeSpacing = 10;
constexpr double minimizeHeight = 32;
constexpr int composeFocusDelayMs = 150;
}  // namespace

ComposeNotchCard::ComposeNotchCard(AppSettings* settings, NotchOverlayViewModel* viewModel, double scale,
                                   const QString& characterName, QWidget* parent)
    : CardFrame(settings, scale, parent), viewModel_(viewModel), characterName_(characterName) {
    // The palette is looked up on each call, so the row's three colours follow settings changes;
    // two of them are testName at 0.6 and 0.7 opacity.
    auto testName = [settings] { return CardPalette::from(*settings).testName; };
    input_ = new CardInputRow(this, settings_, scale,
                              {[testName] { return withOpacity(testName(), 0.6); },
                               [testName] { return withOpacity(testName(), 0.7); }, testName});
    input_->field()->setAccessibleName("Compose message");
    input_->field()->setAccessibleDescription(
        characterName_.isEmpty() ? "Press Return to send. Paste an image with Ctrl+V."
                                 : "Message " + characterName_ + ". Press Return to send. Paste images with Ctrl+V.");
    input_->okButton()->setAccessibleName("Send message");
    // The draft is restored before contentChanged is connected, so restoring it cannot trigger the
    // write-back and relayout below.
    input_->setText(viewModel_->compose()->composeDraftText());
    input_->setImages(viewModel_->compose()->composeDraftImages());
    connect(input_, &CardInputRow::submitRequested, this, &ComposeNotchCard::submit);

    minimize_ = makeMinimizeButton(scale, settings_, viewModel_, this);

    // Each edit saves the draft and lays the card out again, so a change in the row's layoutHeight
    // resizes the card.
    connect(input_, &CardInputRow::contentChanged, this, [this] {
        viewModel_->compose()->setComposeDraftText(input_->text());
        viewModel_->compose()->setComposeDraftImages(input_->images());
        relayout();
        update();
    });
    // willLeave stops the paste watching that starts here.
    input_->watchPastes();
    input_->focusSoon(composeFocusDelayMs);
    relayout();
}

QString ComposeNotchCard::headerText() const {
    return characterName_.isEmpty() ? QString() : "talking to " + characterName_;
}

void ComposeNotchCard::setCharacterName(const QString& name) {
    // The same name needs no relayout; ContentView calls this on every unchanged sync.
    if (name == characterName_)
        return;
    characterName_ = name;
    relayout();
    update();
}

void ComposeNotchCard::willLeave() {
    input_->stopWatchingPastes();
}

void ComposeNotchCard::submit() {
    // When there is nothing to send, nothing is taken from the row and the model is not called.
    if (!input_->hasSomethingToSend())
        return;
    const QString text = input_->trimmedText();
    const QList<QByteArray> images = input_->takeImages();
    viewModel_->compose()->submitCompose(text, images);
}

void ComposeNotchCard::relayout() {
    // Example: with no name, a 40-high row and spacerHeight() s, the row spans 312 wide at x 24,
    // and the card is s + 26 + 40 + 10 + 32 + 18 = s + 126 tall.
    const double width = layoutWidth - 2 * composeSidePadding;
    double y = spacerHeight() + composeTopPadding;
    // A null rect marks "no header", which paintContent checks, so clearing the name also stops
    // the header being painted.
    headerRect_ = QRectF();
    if (!characterName_.isEmpty()) {
        const double height = QFontMetricsF(PixelFont::font(headerFontSize())).height();
        headerRect_ = QRectF(composeSidePadding, y, width, height);
        y += height + composeSpacing;
    }
    const double rowHeight = input_->layoutHeight();
    input_->place(QRectF(composeSidePadding, y, width, rowHeight));
    y += rowHeight + composeSpacing;
    minimize_->setLayoutGeometry(QRectF(composeSidePadding, y, width, minimizeHeight));
    y += minimizeHeight + composeBottomPadding;
    setLayoutSize(QSizeF(layoutWidth, y));
}

void ComposeNotchCard::paintContent(QPainter& painter) {
    if (!headerRect_.isNull()) {
        painter.setFont(PixelFont::font(headerFontSize()));
        painter.setPen(withOpacity(CardPalette::from(*settings_).testName, 0.4));
        painter.drawText(headerRect_, Qt::AlignLeft | Qt::AlignVCenter, headerText());
    }
    input_->paint(painter);
}

#include "moc_compose_notch_card.cpp"
