#pragma once

#include "cards/animated_image_player.h"

#include <QWidget>

// Shows GIF or animated WebP data, fitted inside the view with its aspect
// ratio kept; also used by the character editor's face cells.
class AnimatedImageView : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedImageView(const QByteArray& data = {}, QWidget* parent = nullptr);

    void setData(const QByteArray& data) { player_.loadData(data); }
    const AnimatedImagePlayer& player() const { return player_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedImagePlayer player_;
};

// The largest rectangle of the image's aspect ratio centred inside bounds.
QRectF aspectFit(const QSizeF& image, const QRectF& bounds);
