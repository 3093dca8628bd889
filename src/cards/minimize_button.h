#pragma once

class CardButton;
class NotchOverlayViewModel;
class AppSettings;
class QWidget;

// The up-chevron that folds an interactive card into the strip behind the
// notch; the chat and compose cards share it.
CardButton* makeMinimizeButton(double scale, AppSettings* settings, NotchOverlayViewModel* viewModel, QWidget* parent);
