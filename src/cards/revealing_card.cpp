/*
 * Drives the reveal shared by cards. The constructor starts any worker decode or URL load, and the
 * first show starts the sequence. From there, timed steps chain start, widen, revealImage,
 * revealFrame or revealUrlImage, beginTyping and finally sequenceFinished. Every step runs through
 * after(), which drops it once willLeave has set stopped_. relayout rebuilds the text layout and
 * lays the column out twice, sharing the screen height between the message and the scrolling part
 * of the bottom, then places the scroll area. paintContent draws the image area and then the
 * subclass's bottom.
 */
#include "cards/revealing_card.h"

#include "cards/animated_image_player.h"
#include "cards/animated_image_view.h"
#include "cards/card_canvas.h"
#include "cards/card_motion.h"
#include "cards/card_palette.h"
#include "cards/card_scroll_area.h"
#include "cards/pixel_reveal.h"
#include "cards/placeholder_art.h"
#include "core/text.h"
#include "platform/animated_image_decoder.h"
#include "platform/pixel_font.h"
#include "state/app_settings.h"

#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr double columnSpacing = 18;
// Twice this padding is the 48 that contentWidth subtracts from the card width.
constexpr double sidePadding = 24;
constexpr double topPadding = 8;
constexpr double bottomPadding = 24;
constexpr double lineSpacing = 8;
constexpr double panelHeight = 850;
constexpr double panelMarginBelowCard = 20;

// Room for the message and the scrolling part of the bottom together: each
// keeps what it needs while both fit, else the one that needs less keeps it
// and the other scrolls in the rest, at least half the room each.
std::pair<double, double> shareRoom(double room, double text, double list) {
    // A negative room, where the fixed parts already exceed the screen, becomes zero so both
    // shares stay non-negative.
    room = std::max(0.0, room);
    if (text + list <= room)
        return {text, list};
    const double half = room / 2;
    // Example: with room 300, text 100 and list 400, the text keeps 100 and the list gets 200.
    // With text 200 and list 300, each gets 150.
    if (text <= half)
        return {text, room - text};
    if (list <= half)
        return {room - list, list};
    return {half, half};
}
}  // namespace

RevealingCard::RevealingCard(const OverlayCard& card, AppSettings* settings, NotchOverlayViewModel* viewModel,
                             double scale, QWidget* parent)
    : CardFrame(settings, scale, parent),
      card_(card),
      viewModel_(viewModel),
      cardWidth_(settings->notchVisualWidth() / scale) {
    // The canvas paints the current layout at its origin, or nothing before the first character is
    // typed.
    messageText_ = new CardCanvas(scale, [this](QPainter& painter) {
        if (textLayout_)
            textLayout_->draw(&painter, QPointF(0, 0));
    });
    messageArea_ = new CardScrollArea(scale, messageText_, this);
    messageArea_->hide();
    // Only multi-frame data later gets an AnimatedImagePlayer. The pixel frames always come from a
    // still image.
    animatedData_ = card_.imageData && AnimatedImageDecoder::frameCount(*card_.imageData) > 1;
    // Raw data without a decoded image is decoded on the worker, and decodingImage_ makes
    // revealImage wait for it. With neither an image nor data, a URL is loaded if there is one.
    if (!card_.image && card_.imageData) {
        decodingImage_ = true;
        connect(&decodedFrames_, &QFutureWatcherBase::finished, this, &RevealingCard::imageDecoded);
        decodedFrames_.setFuture(
            AnimatedImageDecoder::decodeStillOnWorker(*card_.imageData).then([](const std::optional<QImage>& image) {
                // A failed decode yields an empty list, which imageDecoded takes as the cue to try
                // the URL.
                return image ? PixelReveal::frames(*image, CardImageLoader::largestShown) : QList<QImage>{};
            }));
    } else if (!card_.image) {
        loadImageURL();
    }
    // Each 50 ms tick turns the spinner 30 degrees, so a full turn takes 12 ticks, or 600 ms.
    spinner_.setInterval(50);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        update();
    });
}

// Data still waiting for the worker is dropped rather than decoded for no one.
RevealingCard::~RevealingCard() {
    decodedFrames_.cancel();
}

void RevealingCard::loadImageURL() {
    // Without a URL no loader exists, so revealImage goes straight to typing.
    if (!card_.imageURL)
        return;
    loader_ = new CardImageLoader(this);
    // The spinner timer runs only in the Loading state. Every state change repaints, so the
    // placeholder, spinner or loaded image shows at once.
    connect(loader_, &CardImageLoader::stateChanged, this, [this](CardImageLoader::State state) {
        if (state == CardImageLoader::State::Loading)
            spinner_.start();
        else
            spinner_.stop();
        update();
    });
    loader_->load(*card_.imageURL);
}

// Data that does not decode leaves the card without its image, unless a URL
// stands in for it.
void RevealingCard::imageDecoded() {
    decodingImage_ = false;
    pixelFrames_ = decodedFrames_.result();
    if (pixelFrames_.isEmpty())
        loadImageURL();
    relayout();
    update();
    // revealWhenDecoded_ is set when revealImage came before decoding ended. The reveal resumes
    // here unless the card is leaving.
    if (revealWhenDecoded_ && !stopped_)
        revealImage();
}

void RevealingCard::showEvent(QShowEvent* event) {
    CardFrame::showEvent(event);
    // A later show event does nothing, so the sequence runs only once.
    if (started_)
        return;
    started_ = true;
    relayout();
    start();
}

bool RevealingCard::hasImageArea() const {
    // The area is kept while decoding is pending, before any frames exist.
    return card_.image.has_value() || card_.imageURL.has_value() || decodingImage_ || !pixelFrames_.isEmpty();
}

QString RevealingCard::shownText() const {
    // Cuts the full name-plus-message text at the number of graphemes typed so far.
    return GraphemeText(cardFullText(card_.name, typedMessage())).prefix(visibleChars_);
}

QStringList RevealingCard::shownLines() const {
    QStringList lines;
    if (!textLayout_)
        return lines;
    const QString& text = textLayout_->text();
    for (int i = 0; i < textLayout_->lineCount(); ++i) {
        const QTextLine line = textLayout_->lineAt(i);
        QString shown = text.mid(line.textStart(), line.textLength());
        // A line that ends at a forced break keeps the separator character; it is removed so each
        // entry holds only the visible text.
        if (shown.endsWith(QChar::LineSeparator))
            shown.chop(1);
        lines.append(shown);
    }
    return lines;
}

void RevealingCard::willLeave() {
    stopped_ = true;
    spinner_.stop();
}

void RevealingCard::after(int ms, std::function<void()> step) {
    // Negative delays become 0. The timer has this card as its context, so it never fires after
    // the card is destroyed, and stopped_ silences it after willLeave.
    QTimer::singleShot(std::max(0, ms), Qt::PreciseTimer, this, [this, step = std::move(step)] {
        if (!stopped_)
            step();
    });
}

int RevealingCard::characterDelayMs() const {
    const double speed = settings_->textSpeed();
    // A zero, negative, NaN or infinite setting types with no delay. Otherwise the setting is the
    // milliseconds per character, capped at one minute.
    if (!std::isfinite(speed) || speed <= 0)
        return 0;
    return int(std::min(speed, 60000.0));
}

void RevealingCard::setVisibleChars(int n) {
    visibleChars_ = n;
    relayout();
    update();
}

// R1 to R3.
void RevealingCard::start() {
    // Replaces the constructor's width with the notch width read at show time.
    cardWidth_ = settings_->notchVisualWidth() / scale();
    // An image that is already present gets its frames here; decoded data gets them in
    // imageDecoded.
    if (card_.image && !card_.image->isNull())
        pixelFrames_ = PixelReveal::frames(*card_.image, CardImageLoader::largestShown);
    relayout();
    // The card stays at notch width for 500 ms before it widens.
    after(500, [this] { widen(); });
}

// R4, R5.
void RevealingCard::widen() {
    // The animation deletes itself when it stops. Each value relays out the card, so the text
    // rewraps as the card grows.
    auto* widthAnimation = new QVariantAnimation(this);
    widthAnimation->setStartValue(cardWidth_);
    widthAnimation->setEndValue(widenedWidth);
    widthAnimation->setDuration(CardMotion::springDurationMs(CardMotion::Spring::Widen));
    widthAnimation->setEasingCurve(CardMotion::spring(CardMotion::Spring::Widen));
    connect(widthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        cardWidth_ = value.toDouble();
        relayout();
        update();
    });
    widthAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    // The image reveal begins 700 ms after the widening starts. Each nested timer is silenced by
    // stopped_.
    after(500, [this] { after(200, [this] { revealImage(); }); });
}

// R6.
void RevealingCard::revealImage() {
    // While decoding, this step is deferred to imageDecoded. Otherwise pixel frames come first,
    // then a URL loader, then typing straight away.
    revealWhenDecoded_ = decodingImage_;
    if (decodingImage_)
        return;
    if (!pixelFrames_.isEmpty()) {
        showImage_ = true;
        revealFrame(0);
        return;
    }
    if (loader_) {
        revealUrlImage();
        return;
    }
    beginTyping();
}

void RevealingCard::revealFrame(int index) {
    const int count = int(pixelFrames_.size());
    // One step past the last frame: a 60 ms pause, then the reveal is marked complete, playback
    // starts for multi-frame data, and typing begins.
    if (index == count) {
        after(60, [this] {
            revealComplete_ = true;
            if (animatedData_) {
                player_ = new AnimatedImagePlayer(this);
                connect(player_, &AnimatedImagePlayer::frameChanged, this, qOverload<>(&QWidget::update));
                player_->loadData(*card_.imageData);
            }
            update();
            beginTyping();
        });
        return;
    }
    pixelFrameIndex_ = index;
    // Each frame shows for 85 ms while the opacity rises linearly over 70 ms to (index + 1) /
    // count. With seven frames, frame 0 fades to about 0.14 and the last to 1.
    animateOpacity(double(index + 1) / count, 70, QEasingCurve(QEasingCurve::Linear));
    after(85, [this, index] { revealFrame(index + 1); });
}

void RevealingCard::revealUrlImage() {
    showImage_ = true;
    animateOpacity(1, 400, CardMotion::easeIn());
    after(450, [this] { beginTyping(); });
}

void RevealingCard::animateOpacity(double to, int ms, const QEasingCurve& curve) {
    // A running fade is stopped so two animations never write imageOpacity_. The QPointer is null
    // once a finished fade has deleted itself, and the new fade starts from the current opacity.
    if (opacityAnimation_)
        opacityAnimation_->stop();
    opacityAnimation_ = new QVariantAnimation(this);
    opacityAnimation_->setStartValue(imageOpacity_);
    opacityAnimation_->setEndValue(to);
    opacityAnimation_->setDuration(ms);
    opacityAnimation_->setEasingCurve(curve);
    connect(opacityAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        imageOpacity_ = value.toDouble();
        update();
    });
    opacityAnimation_->start(QAbstractAnimation::DeleteWhenStopped);
}

// F1 to F4.
void RevealingCard::beginTyping() {
    // This default types card_.message with the name. An empty result finishes at once, without a
    // typing step.
    const GraphemeText text(cardFullText(card_.name, card_.message));
    if (text.count() == 0) {
        finishTyping();
        return;
    }
    typeFixed(0, text);
}

void RevealingCard::typeFixed(int index, const GraphemeText& text) {
    if (index == text.count()) {
        finishTyping();
        return;
    }
    // Index 0 shows one grapheme. The lambda holds its own copy of the text for the next step.
    setVisibleChars(index + 1);
    after(characterDelayMs(), [this, index, text] { typeFixed(index + 1, text); });
}

void RevealingCard::rebuildTextLayout(double width) {
    textLayout_.reset();
    textHeight_ = 0;
    // With nothing typed, the layout stays null, so layOutColumn leaves no text rect and relayout
    // hides the message area.
    if (visibleChars_ < 1)
        return;
    const CardPalette palette = CardPalette::from(*settings_);
    const GraphemeText full(withLineSeparators(cardFullText(card_.name, typedMessage())));
    const QString shown = full.prefix(visibleChars_);
    // The name's graphemes plus two more take the name colour; with no name, none do. prefixLength
    // turns that grapheme count into a string length, which is capped at what is shown so a partly
    // typed name is coloured only as far as it goes.
    const int nameChars = card_.name.isEmpty() ? 0 : GraphemeText(card_.name).count() + 2;
    const int nameLength = std::min<int>(full.prefixLength(nameChars), int(shown.size()));

    textLayout_ = std::make_unique<QTextLayout>(shown, PixelFont::font(textFontSize()));
    QTextCharFormat nameFormat;
    nameFormat.setForeground(card_.nameColor);
    QTextCharFormat textFormat;
    textFormat.setForeground(withOpacity(palette.text, 0.88));
    QList<QTextLayout::FormatRange> formats;
    if (nameLength > 0)
        formats.append({0, nameLength, nameFormat});
    if (shown.size() > nameLength)
        formats.append({nameLength, int(shown.size()) - nameLength, textFormat});
    textLayout_->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textLayout_->setTextOption(option);
    textLayout_->beginLayout();
    double y = 0;
    // Every line takes the full width, and lines are stacked 8 apart. The gap after the last line
    // is taken back after the loop.
    for (QTextLine line = textLayout_->createLine(); line.isValid(); line = textLayout_->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing;
    }
    textLayout_->endLayout();
    textHeight_ = y - lineSpacing;
}

double RevealingCard::tallestScreenHeight() const {
    const double panelRoom = panelHeight - panelMarginBelowCard;
    const QScreen* shownOn = screen();
    // Without a screen, only the panel limit applies, 850 − 20 = 830.
    return shownOn ? std::min(panelRoom, shownOn->geometry().height() - panelMarginBelowCard) : panelRoom;
}

// The image, the text and the bottom elements top to bottom; returns the
// card's height.
double RevealingCard::layOutColumn(double textHeight, std::optional<double> bottomHeight) {
    const double width = contentWidth();
    double y = spacerHeight() + topPadding;
    bool first = true;
    // Puts 18 before every element but the first and returns that element's top.
    auto place = [&](double height) {
        if (!first)
            y += columnSpacing;
        first = false;
        const double top = y;
        y += height;
        return top;
    };
    imageRect_ = hasImageArea() ? QRectF(sidePadding, place(imageHeight), width, imageHeight) : QRectF();
    textRect_ = textLayout_ ? QRectF(sidePadding, place(textHeight), width, textHeight) : QRectF();
    // With no bottom elements, bottomTop_ is the end of the column.
    bottomTop_ = bottomHeight ? place(*bottomHeight) : y;
    return y + bottomPadding;
}

void RevealingCard::relayout() {
    const double width = contentWidth();
    rebuildTextLayout(width);
    const QList<double> bottom = bottomElements(width);
    double bottomHeight = 0;
    // Heights are summed with 18 between neighbours, so elements of 40 and 60 give 118.
    for (int i = 0; i < bottom.size(); ++i)
        bottomHeight += bottom[i] + (i > 0 ? columnSpacing : 0);
    const double scrolling = scrollingBottomHeight(width);
    auto bottomWith = [&](double scrollingShown) {
        return bottom.isEmpty() ? std::nullopt : std::optional(bottomHeight - scrolling + scrollingShown);
    };
    const double natural = layOutColumn(textHeight_, bottomWith(scrolling));
    // The natural height minus the text and scrolling heights is the column's fixed part. room is
    // what the screen height, in unscaled units, leaves for those two.
    const double room = tallestScreenHeight() / scale() - (natural - textHeight_ - scrolling);
    const auto [textShown, scrollingShown] = shareRoom(room, textHeight_, scrolling);
    scrollingBottomRoom_ = scrollingShown;
    // The second pass replaces the rects from the first pass with the shared heights.
    const double height = layOutColumn(textShown, bottomWith(scrollingShown));

    // This is read before placing, so the view keeps following the typing only if it was already
    // at the bottom.
    const bool followTyping = messageArea_->isAtBottom();
    messageArea_->setVisible(textLayout_ != nullptr);
    messageArea_->setBarColor(withOpacity(CardPalette::from(*settings_).text, 0.3));
    // The area is as tall as its share but holds the full text height, and the rest is reached by
    // scrolling.
    messageArea_->place(textRect_, textHeight_);
    if (followTyping)
        messageArea_->scrollToBottom();
    messageText_->update();
    placeBottom(bottomTop_, width);
    setLayoutSize(QSizeF(cardWidth_, height));
}

void RevealingCard::paintContent(QPainter& painter) {
    if (!imageRect_.isNull())
        paintImageArea(painter, imageRect_);
    paintBottom(painter, bottomTop_, contentWidth());
}

void RevealingCard::paintImageArea(QPainter& painter, const QRectF& area) {
    if (!showImage_)
        return;
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(area, 12, 12);
    painter.setClipPath(clip, Qt::IntersectClip);
    if (!pixelFrames_.isEmpty()) {
        // The last frame sets the aspect, so every coarse frame fills the same rect as the sharp
        // image.
        const QSizeF aspect = pixelFrames_.last().size();
        // Once the player has a frame, it replaces the pixel frames, drawn smoothly and without
        // the reveal opacity.
        if (player_ && !player_->currentImage().isNull()) {
            const QImage frame = player_->currentImage();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(aspectFit(frame.size(), area), frame);
        } else {
            // The index is clamped to the last frame. Smoothing is off so small frames show as
            // squares when stretched.
            const QImage& frame = pixelFrames_[std::min<int>(pixelFrameIndex_, int(pixelFrames_.size()) - 1)];
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.setOpacity(imageOpacity_);
            painter.drawImage(aspectFit(aspect, area), frame);
        }
    } else if (loader_) {
        switch (loader_->state()) {
            case CardImageLoader::State::Loaded:
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setOpacity(imageOpacity_);
                painter.drawImage(aspectFit(loader_->image().size(), area), loader_->image());
                break;
            case CardImageLoader::State::Failed:
                PlaceholderArt::paint(painter, area);
                break;
            case CardImageLoader::State::Loading:
                PlaceholderArt::paint(painter, area);
                PlaceholderArt::paintSpinner(painter, area, spinnerAngle_);
                break;
            // Idle draws nothing inside the clip, but the border below is still drawn.
            case CardImageLoader::State::Idle:
                break;
        }
    }
    // The clip is dropped before the border so the stroke is not cut. The 0.6 inset keeps the
    // 1.2-wide pen inside the area.
    painter.restore();
    painter.save();
    QPen pen(withOpacity(CardPalette::from(*settings_).border, 0.5), 1.2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.6, 0.6, -0.6, -0.6), 12, 12);
    painter.restore();
}

#include "moc_revealing_card.cpp"
