#pragma once

#include "cards/card_frame.h"

class CardButton;
class CardInputRow;
class NotchOverlayViewModel;

// Where the user writes to a character: a text field with a ">" prompt,
// images pasted with Ctrl+V, OK and a minimize control.
class ComposeNotchCard : public CardFrame {
    Q_OBJECT
public:
    static constexpr double layoutWidth = 360;

    ComposeNotchCard(AppSettings* settings, NotchOverlayViewModel* viewModel, double scale,
                     const QString& characterName, QWidget* parent);

    CardInputRow* inputRow() const { return input_; }
    CardButton* minimizeButton() const { return minimize_; }
    QString headerText() const;
    void setCharacterName(const QString& name);
    void willLeave() override;

    // Return or OK: the trimmed text and the pasted images; nothing when both
    // are empty.
    void submit();

protected:
    void relayout() override;
    void paintContent(QPainter& painter) override;

private:
    double headerFontSize() const { return sized(7.2, 10.8); }

    NotchOverlayViewModel* viewModel_;
    QString characterName_;
    CardInputRow* input_;
    CardButton* minimize_;
    QRectF headerRect_;
};
