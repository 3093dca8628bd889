/*
 * Builds the tab shown while a card is minimized: one down-chevron button centred at the top,
 * whose click toggles minimize back through the view model. relayout sets the strip's width from
 * the notch and its height from the button.
 */
#include "cards/minimized_notch_strip.h"

#include "cards/card_button.h"
#include "cards/card_palette.h"
#include "cards/card_symbols.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"

#include <QPainter>

namespace {
constexpr double minimumStripWidth = 120;
constexpr double buttonWidth = 80;
constexpr double buttonHeight = 32;
constexpr double stripBottomPadding = 12;
}  // namespace

MinimizedNotchStrip::MinimizedNotchStrip(AppSettings* settings, NotchOverlayViewModel* viewModel, double scale,
                                         QWidget* parent)
    : CardFrame(settings, scale, parent), viewModel_(viewModel) {
    expand_ = new CardButton(
        scale,
        [this](QPainter& painter, const QRectF& rect, const CardButton&) {
            CardSymbols::chevron(painter, rect, CardSymbols::Chevron::Down, 22,
                                 withOpacity(CardPalette::from(*settings_).text, 0.4));
        },
        this);
    expand_->setAccessibleName("Expand");
    expand_->setAccessibleDescription("Double-tap to show the hidden card");
    // A click toggles minimize again on the view model's minimized strip, which brings the card
    // back.
    connect(expand_, &CardButton::clicked, viewModel_, [this] { viewModel_->minimizedStrip()->toggleMinimize(); });
    // Laid out once here so the strip has a size before its first show.
    relayout();
}

void MinimizedNotchStrip::relayout() {
    // The minimum applies before the division by scale; e.g. a notch of 200 at scale 2 gives 100,
    // and a notch of 90 at scale 1 gives 120.
    const double width = std::max(minimumStripWidth, settings_->notchVisualWidth()) / scale();
    const double top = spacerHeight();
    expand_->setLayoutGeometry(QRectF((width - buttonWidth) / 2, top, buttonWidth, buttonHeight));
    // The strip's height is the spacer, the 32 of the button and 12 of bottom padding.
    setLayoutSize(QSizeF(width, top + buttonHeight + stripBottomPadding));
}

#include "moc_minimized_notch_strip.cpp"
