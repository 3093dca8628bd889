#pragma once

#include "cards/revealing_card.h"

#include <optional>

class CardButton;

// The one-way notification card. Its text may still be streaming in from a
// model while it types; once the text is complete it tells the overlay
// state, which times the card's stay from there.
class NotificationCard : public RevealingCard {
    Q_OBJECT
public:
    NotificationCard(const OverlayCard& card, AppSettings* settings, NotchOverlayViewModel* viewModel, double scale,
                     QWidget* parent);

    CardButton* dismissButton() const { return dismiss_; }

protected:
    QString typedMessage() const override;
    void beginTyping() override;
    void sequenceFinished() override;
    QList<double> bottomElements(double contentWidth) override;
    void placeBottom(double top, double contentWidth) override;

private:
    std::optional<QString> streamedMessage() const;
    void typeStreaming(int typed);
    void resumeStreaming();
    double dismissFontSize() const { return sized(9, 13.5); }

    CardButton* dismiss_;
    // Set while typing has caught up with a live stream: how much is typed.
    std::optional<int> caughtUpAt_;
    // Counts the waits, so the give-up of a wait that is over does nothing.
    int streamWaits_ = 0;
};
