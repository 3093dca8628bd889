#pragma once

#include "cards/card_frame.h"

class CardButton;
class NotchOverlayViewModel;

// What is left of a minimized chat or compose card: a small tab of the card
// colour under the notch with one chevron that brings the card back.
class MinimizedNotchStrip : public CardFrame {
    Q_OBJECT
public:
    MinimizedNotchStrip(AppSettings* settings, NotchOverlayViewModel* viewModel, double scale, QWidget* parent);

    CardButton* expandButton() const { return expand_; }
    CardShadow shadow() const override { return {0.3, 12, 6}; }

protected:
    void relayout() override;
    void paintContent(QPainter&) override {}

private:
    NotchOverlayViewModel* viewModel_;
    CardButton* expand_;
};
