/*
 * Builds the game card. It picks a board view for the active game, stacks spacer, header, board
 * and dismiss row vertically in layout units, and paints the notch-shaped background and header
 * itself. View-model and settings changes lead either to rebuild, which recreates the board, or to
 * relayout, which recomputes the height and moves the children; the board's own height changes
 * also reach relayout. Show and hide events keep a count of visible cards per view model, so the
 * game key monitor is installed while any card shows and removed only when the last one hides.
 */
#include "cards/games/game_notch_card.h"

#include "cards/games/game_board_view.h"
#include "cards/games/game_card_button.h"
#include "cards/games/hangman_view.h"
#include "cards/games/snake_game_view.h"
#include "cards/games/tic_tac_toe_view.h"
#include "games/game_view_model.h"

#include "cards/notch_border_shape.h"
#include "cards/notch_dropdown_shape.h"
#include "cards/pointing_hand_hover.h"
#include "core/text.h"
#include "platform/animated_image_decoder.h"
#include "state/app_settings.h"
#include "state/color.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace BoardPainting;

namespace {

// Cell sizes in layout units, handed to the tic-tac-toe and snake boards.
constexpr double ticTacToeCellSize = 55;
constexpr double snakeCellSize = 18;

// A card leaving and its successor can be on screen together; the key
// monitor goes only when the last card of the game is gone.
QHash<const GameViewModel*, int>& cardsHoldingKeys() {
    // A function-local static, created on first use and shared by every card.
    static QHash<const GameViewModel*, int> holders;
    return holders;
}

QStringList capitals() {
    // Splitting on an empty separator yields each character plus an empty string at each end;
    // SkipEmptyParts drops those, leaving the 26 single letters in order.
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ").split(QString(), Qt::SkipEmptyParts);
}

}  // namespace

GameNotchCard::GameNotchCard(GameViewModel* gameVM, AppSettings* settings, double scale, QWidget* parent)
    : QWidget(parent), gameVM_(gameVM), settings_(settings), scale_(scale) {
    setAttribute(Qt::WA_TranslucentBackground);
    setProperty("scale", scale);
    dismissButton_ = new GameCardButton(
        scale,
        [this](QPainter& painter, const QRectF& rect) {
            // boardStyle is looked up on every paint, so the label's font and colour follow the
            // current settings.
            drawCentredText(painter, rect, QStringLiteral("DISMISS"), boardStyle().font(0.85),
                            withOpacity(boardStyle().textColor, 0.35));
        },
        this);
    dismissButton_->setAccessibleName(QStringLiteral("Dismiss"));
    dismissButton_->setAccessibleDescription(QStringLiteral("Double-tap to close this game"));
    pointingHandHover(dismissButton_);
    // gameVM_ is a QPointer, so a click after the view model is gone does nothing.
    connect(dismissButton_, &QAbstractButton::clicked, this, [this] {
        if (gameVM_)
            gameVM_->dismiss();
    });

    connect(gameVM, &GameViewModel::activeGameChanged, this, &GameNotchCard::activeGameChanged);
    connect(gameVM, &GameViewModel::characterChanged, this, &GameNotchCard::characterChanged);
    // Colour and size-mode changes alter the style that boards copy when they are built, so they
    // need a rebuild. Offset, corner, border-width and background changes need only a relayout,
    // which also repaints.
    if (settings) {
        for (auto signal :
             {&AppSettings::smallModeChanged, &AppSettings::textColorHexChanged, &AppSettings::borderColorHexChanged}) {
            connect(settings, signal, this, &GameNotchCard::rebuild);
        }
        for (auto signal : {&AppSettings::notchOffsetChanged, &AppSettings::cornerRadiusChanged,
                            &AppSettings::borderWidthChanged, &AppSettings::bgColorHexChanged}) {
            connect(settings, signal, this, &GameNotchCard::relayout);
        }
    }
    // Decodes the initial face, then builds the first board and layout through rebuild.
    characterChanged();
}

GameNotchCard::~GameNotchCard() {
    // Releases this card's share of the key monitor even if no hide event came first.
    holdKeyMonitor(false);
}

double GameNotchCard::baseFontSize() const {
    // Small mode uses the larger base size, 18 against 12.
    return settings_ && settings_->smallMode() ? 18 : 12;
}

QString GameNotchCard::title() const {
    if (!gameVM_ || !gameVM_->activeGame())
        return {};
    switch (*gameVM_->activeGame()) {
        case GameType::ticTacToe:
            return QStringLiteral("TIC-TAC-TOE");
        case GameType::snake:
            return QStringLiteral("SNAKE");
        case GameType::hangman:
            return QStringLiteral("HANGMAN");
    }
    return {};
}

QStringList GameNotchCard::nameLines() const {
    return textLines(gameVM_ ? gameVM_->characterName() : QString());
}

BoardStyle GameNotchCard::boardStyle() const {
    BoardStyle style;
    style.accentColor = Color::fromHex(gameVM_ ? gameVM_->characterAccentHex() : QString());
    style.textColor = Color::fromHex(settings_ ? settings_->textColorHex() : Color::defaultTextHex);
    style.borderColor = Color::fromHex(settings_ ? settings_->borderColorHex() : Color::defaultBorderHex);
    style.fontSize = baseFontSize();
    return style;
}

void GameNotchCard::characterChanged() {
    // A face that fails to decode leaves a null image, and the header then lays out without the
    // face column.
    face_ = gameVM_ ? AnimatedImageDecoder::decodeStill(gameVM_->characterFaceData()).value_or(QImage()) : QImage();
    rebuild();
}

void GameNotchCard::activeGameChanged() {
    // Every start takes the key monitor down; a card that stays on screen
    // for the next game puts it back.
    if (holdsKeyMonitor_ && gameVM_ && gameVM_->activeGame())
        gameVM_->installGameKeyMonitor();
    rebuild();
}

void GameNotchCard::rebuild() {
    // The old board is always discarded, because each board holds its own copy of the style.
    delete board_;
    board_ = nullptr;
    if (gameVM_ && gameVM_->activeGame()) {
        // Boards span the card minus both side margins: 660 - 2 * 24 = 612 layout units.
        const double width = cardWidth - 2 * sideMargin;
        switch (*gameVM_->activeGame()) {
            case GameType::ticTacToe:
                board_ = new TicTacToeView(gameVM_, boardStyle(), ticTacToeCellSize, scale_, width, this);
                break;
            case GameType::snake:
                board_ = new SnakeGameView(gameVM_, boardStyle(), snakeCellSize, scale_, width, this);
                break;
            case GameType::hangman:
                board_ = new HangmanView(gameVM_, boardStyle(), capitals(), scale_, width, this);
                break;
        }
        // When a board's height changes after refresh, the card moves the dismiss row and resizes
        // itself.
        connect(board_, &GameBoardView::layoutHeightChanged, this, &GameNotchCard::relayout);
        board_->show();
    }
    relayout();
}

double GameNotchCard::spacerHeight() const {
    // Dividing by the scale keeps the offset constant on screen: 38 at scale 0.5 reserves 76
    // layout units, which show as 38 pixels.
    return (settings_ ? settings_->notchOffset() : 38.0) / scale_;
}

double GameNotchCard::headerHeight() const {
    const BoardStyle style = boardStyle();
    // Name lines, a 4-unit gap and the title line. With a face, the header is at least faceSize
    // (60) tall, and the text is centred against it.
    const double texts = style.lineHeight(0.75) * nameLines().size() + 4 + style.lineHeight(0.6);
    return face_.isNull() ? texts : std::max(faceSize, texts);
}

QRectF GameNotchCard::dismissRect() const {
    const BoardStyle style = boardStyle();
    const QFont font = style.font(0.85);
    // Pads the text by 10 on each side horizontally and by 8 above and below.
    const QSizeF size(textWidth(QStringLiteral("DISMISS"), font) + 20, style.lineHeight(0.85) + 16);
    // Anchored to the bottom right, so layoutHeight_ must be up to date before this is called.
    const double top = layoutHeight_ - bottomMargin - size.height();
    return QRectF(cardWidth - sideMargin - size.width(), top, size.width(), size.height());
}

void GameNotchCard::relayout() {
    // The height accumulates from top to bottom: spacer, top margin, header, then a row gap before
    // the board.
    double height = spacerHeight() + topMargin + headerHeight() + rowSpacing;
    if (board_) {
        // The board is placed in widget pixels, while height stays in layout units.
        board_->move(QPointF(sideMargin * scale_, height * scale_).toPoint());
        height += board_->layoutHeight() + rowSpacing;
    }
    // Room for the dismiss row, the same height dismissRect uses (lineHeight(0.85) + 16), then the
    // bottom margin.
    height += boardStyle().lineHeight(0.85) + 16 + bottomMargin;
    layoutHeight_ = height;
    // Rounding up keeps the fixed pixel size large enough for the whole scaled layout.
    setFixedSize(int(std::ceil(cardWidth * scale_)), int(std::ceil(layoutHeight_ * scale_)));
    dismissButton_->setLayoutGeometry(dismissRect());
    dismissButton_->update();
    update();
}

void GameNotchCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    holdKeyMonitor(true);
}

void GameNotchCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    holdKeyMonitor(false);
}

void GameNotchCard::holdKeyMonitor(bool hold) {
    // A repeated call with the same value changes nothing, so a hide followed by destruction
    // releases only once. Without a view model, neither the flag nor the count changes.
    if (hold == holdsKeyMonitor_ || !gameVM_)
        return;
    holdsKeyMonitor_ = hold;
    // operator[] creates a zero entry the first time a view model is seen.
    int& holders = cardsHoldingKeys()[gameVM_.data()];
    holders += hold ? 1 : -1;
    if (hold) {
        // Every new holder calls install, not only the first.
        gameVM_->installGameKeyMonitor();
        return;
    }
    // Example: the old card hides while its successor shows, which leaves the count at 1, so the
    // monitor stays.
    if (holders > 0)
        return;
    cardsHoldingKeys().remove(gameVM_.data());
    gameVM_->removeGameKeyMonitor();
}

void GameNotchCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    const QRectF card(0, 0, cardWidth, layoutHeight_);
    const double cornerRadius = settings_ ? settings_->cornerRadius() : 20.0;
    const double borderWidth = settings_ ? settings_->borderWidth() : 1.5;
    // The dropdown outline both fills and clips, so the border and header are drawn only inside
    // the card's shape.
    const QPainterPath outline = NotchDropdownShape{cornerRadius, 0}.path(card);
    painter.fillPath(outline, Color::fromHex(settings_ ? settings_->bgColorHex() : Color::defaultBackgroundHex));
    painter.setClipPath(outline);
    QPen border(withOpacity(boardStyle().borderColor, 0.5), borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // A miter limit of 10 keeps the border's sharp corners pointed rather than bevelled.
    border.setMiterLimit(10);
    painter.strokePath(NotchBorderShape{cornerRadius, borderWidth / 2}.path(card), border);
    paintHeader(painter);
}

void GameNotchCard::paintHeader(QPainter& painter) {
    const BoardStyle style = boardStyle();
    const double top = spacerHeight() + topMargin;
    const double height = headerHeight();
    double left = sideMargin;
    if (!face_.isNull()) {
        // Centred vertically in the header, which is at least faceSize tall whenever a face
        // exists.
        const QRectF faceRect(left, top + (height - faceSize) / 2, faceSize, faceSize);
        QPainterPath rounded;
        rounded.addRoundedRect(faceRect, 8, 8);
        painter.save();
        painter.setClipPath(rounded, Qt::IntersectClip);
        // Smooth scaling is off, so a small face image is enlarged with hard pixel edges.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(faceRect, face_);
        painter.restore();
        // The frame uses the same corner radius of 8 as the clip around the image.
        fillAndStrokeInside(painter, faceRect, 8, Qt::transparent, withOpacity(style.borderColor, 0.5), 1);
        left += faceSize + 12;
    }
    const QStringList lines = nameLines();
    const double lineHeight = style.lineHeight(0.75);
    const double nameHeight = lineHeight * lines.size();
    const double titleHeight = style.lineHeight(0.6);
    // Centres the name block, the 4-unit gap and the title within the header. Example: a 60-unit
    // header holding 31 units of text starts the text 14.5 below the header's top.
    double textTop = top + (height - nameHeight - 4 - titleHeight) / 2;
    const double available = cardWidth - sideMargin - left;
    const QFont nameFont = style.font(0.75);
    painter.setFont(nameFont);
    painter.setPen(style.accentColor);
    for (const QString& line : lines) {
        painter.drawText(QRectF(left, textTop, available, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(nameFont).elidedText(line, Qt::ElideRight, available));
        textTop += lineHeight;
    }
    painter.setFont(style.font(0.6));
    painter.setPen(withOpacity(style.textColor, 0.5));
    painter.drawText(QRectF(left, textTop + 4, available, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title());
}

#include "moc_game_notch_card.cpp"
