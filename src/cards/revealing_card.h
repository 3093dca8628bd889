#pragma once

#include "cards/card_frame.h"
#include "cards/card_image_loader.h"
#include "cards/card_text.h"
#include "overlay/overlay_card.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <optional>

class AnimatedImagePlayer;
class CardCanvas;
class CardScrollArea;
class NotchOverlayViewModel;

// The reveal the notification and chat cards share: the card opens as wide
// as the notch, springs wide, shows its image in pixel steps from coarse to
// sharp and types its text one character at a time.
//
// The sequence is a chain of single-shot timers owned by the card, so
// removing the card from the screen ends it at once, silently.
class RevealingCard : public CardFrame {
    Q_OBJECT
public:
    static constexpr double widenedWidth = 660;
    static constexpr double imageHeight = 180;

    RevealingCard(const OverlayCard& card, AppSettings* settings, NotchOverlayViewModel* viewModel, double scale,
                  QWidget* parent);
    ~RevealingCard() override;

    const OverlayCard& card() const { return card_; }
    double cardWidth() const { return cardWidth_; }
    bool showImage() const { return showImage_; }
    double imageOpacity() const { return imageOpacity_; }
    int pixelFrameIndex() const { return pixelFrameIndex_; }
    const QList<QImage>& pixelFrames() const { return pixelFrames_; }
    bool revealComplete() const { return revealComplete_; }
    int visibleChars() const { return visibleChars_; }
    bool isPlayingAnimation() const { return player_ != nullptr; }
    // Image data is decoded on the decoder's worker; the card waits for it
    // before its image is revealed.
    bool isDecodingImage() const { return decodingImage_; }
    // The text on show right now.
    QString shownText() const;
    // The same, line by line as laid out in the text area.
    QStringList shownLines() const;
    // A card on its way out stops its sequence where it is.
    void willLeave() override;
    // The message text: no taller than the room the panel leaves it, the
    // rest reached by scrolling.
    CardScrollArea* messageArea() const { return messageArea_; }
    // The tallest a card may be on screen: the panel, 850 high, puts 20
    // below an interactive card, and no card runs past the screen's bottom.
    double tallestScreenHeight() const;

protected:
    void showEvent(QShowEvent* event) override;
    void relayout() override;
    void paintContent(QPainter& painter) override;

    // The message the text area shows and types.
    virtual QString typedMessage() const { return card_.message; }
    // R7: the fixed typewriter unless a card types otherwise.
    virtual void beginTyping();
    // R8, or what a card does in its place.
    virtual void sequenceFinished() = 0;

    // The card's own elements below the text: their heights (the column puts
    // 18 between elements), their placement and their drawing.
    virtual QList<double> bottomElements(double contentWidth) = 0;
    virtual void placeBottom(double top, double contentWidth) = 0;
    virtual void paintBottom(QPainter&, double, double) {}
    // The part of the bottom elements that scrolls, like the message, when
    // the card would be too tall; placeBottom() then finds the height left
    // for it in scrollingBottomRoom().
    virtual double scrollingBottomHeight(double) { return 0; }
    double scrollingBottomRoom() const { return scrollingBottomRoom_; }

    void after(int ms, std::function<void()> step);
    int characterDelayMs() const;
    void setVisibleChars(int n);
    // Typing finished, or a card that types nothing.
    void finishTyping() { sequenceFinished(); }
    double contentWidth() const { return cardWidth_ - 48; }
    double textFontSize() const { return sized(12, 18); }

    OverlayCard card_;
    NotchOverlayViewModel* viewModel_;

private:
    void start();
    void widen();
    void loadImageURL();
    void imageDecoded();
    void revealImage();
    void revealFrame(int index);
    void revealUrlImage();
    void typeFixed(int index, const GraphemeText& text);
    void animateOpacity(double to, int ms, const QEasingCurve& curve);
    bool hasImageArea() const;
    void paintImageArea(QPainter& painter, const QRectF& area);
    void rebuildTextLayout(double width);
    double layOutColumn(double textHeight, std::optional<double> bottomHeight);

    bool started_ = false;
    bool stopped_ = false;
    double cardWidth_;
    bool showImage_ = false;
    double imageOpacity_ = 0;
    int pixelFrameIndex_ = 0;
    QList<QImage> pixelFrames_;
    int visibleChars_ = 0;
    bool revealComplete_ = false;
    bool animatedData_ = false;
    bool decodingImage_ = false;
    bool revealWhenDecoded_ = false;
    QFutureWatcher<QList<QImage>> decodedFrames_;

    QRectF imageRect_;
    QRectF textRect_;
    std::unique_ptr<QTextLayout> textLayout_;
    double textHeight_ = 0;
    double bottomTop_ = 0;
    double scrollingBottomRoom_ = 0;
    CardCanvas* messageText_;
    CardScrollArea* messageArea_;

    QPointer<QVariantAnimation> opacityAnimation_;
    CardImageLoader* loader_ = nullptr;
    QTimer spinner_;
    int spinnerAngle_ = 0;
    AnimatedImagePlayer* player_ = nullptr;
};
