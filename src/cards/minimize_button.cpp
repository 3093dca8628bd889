/*
 * Builds the button that toggles the card's minimized state through the view model's minimized
 * strip. It draws an up-chevron in the text colour of the palette taken from the settings.
 */
#include "cards/minimize_button.h"

#include "cards/card_button.h"
#include "cards/card_palette.h"
#include "cards/card_symbols.h"
#include "overlay/notch_overlay_view_model.h"

CardButton* makeMinimizeButton(double scale, AppSettings* settings, NotchOverlayViewModel* viewModel, QWidget* parent) {
    auto* button = new CardButton(
        scale,
        [settings](QPainter& painter, const QRectF& rect, const CardButton&) {
            // The palette is read from settings on each paint, so settings must outlive the
            // button.
            CardSymbols::chevron(painter, rect, CardSymbols::Chevron::Up, 20,
                                 withOpacity(CardPalette::from(*settings).text, 0.3));
        },
        parent);
    button->setAccessibleName("Minimize");
    button->setAccessibleDescription("Double-tap to hide this card behind the notch");
    // viewModel as the context object means Qt drops this connection when the view model is
    // destroyed.
    QObject::connect(button, &CardButton::clicked, viewModel,
                     [viewModel] { viewModel->minimizedStrip()->toggleMinimize(); });
    return button;
}
