#pragma once

#include <QPainterPath>
#include <QWidget>

class AppSettings;
class QPainter;

// How a card's shadow falls; the root view paints it under the card.
struct CardShadow {
    double opacity = 0.45;
    double radius = 24;
    double offsetY = 12;
};

// What every notch card shares: laid out in full-size units and drawn scaled
// around its top edge (0.515 in small mode), a spacer of the notch offset on
// top, and the notch outline filled with the background colour. The widget
// itself is the card's size on screen.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    CardFrame(AppSettings* settings, double scale, QWidget* parent);

    double scale() const { return scale_; }
    QSizeF layoutSize() const { return layoutSize_; }
    // Height on screen, not rounded to whole pixels.
    double screenHeight() const { return layoutSize_.height() * scale_; }
    double screenWidth() const { return layoutSize_.width() * scale_; }
    // The outline in this widget's coordinates.
    QPainterPath screenOutline() const;
    virtual CardShadow shadow() const { return {}; }
    // The card is going: it still shows while it slides away, but takes no
    // more input.
    virtual void willLeave() {}

signals:
    // Size or outline changed: the root view re-places and re-measures.
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the content over the background, in layout units.
    virtual void paintContent(QPainter& painter) = 0;
    // Recomputes the layout for the current state and settings.
    virtual void relayout() = 0;

    void setLayoutSize(const QSizeF& size);
    double spacerHeight() const;
    // Font sizes: the larger one in small mode, so text stays legible once
    // the card is shrunk.
    double sized(double normal, double small) const { return scale_ < 1 ? small : normal; }

    AppSettings* settings_;

private slots:
    void refreshFromSettings();

private:
    double scale_;
    QSizeF layoutSize_;
};
