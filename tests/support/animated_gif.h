#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

// Animated GIFs written byte by byte, each frame left in place for the next.

// 1 × 1 frames with the given delays in hundredths of a second, alternating
// black and white, at the top left of a canvas of the given size: a few bytes
// per frame however large the canvas, as a crafted file would be.
QByteArray animatedGif(const QList<int>& delaysCentiseconds, QSize canvas = QSize(1, 1));

// Frames covering the canvas of the first, in up to 256 colours each, every
// one shown for the same delay.
QByteArray animatedGif(const QList<QImage>& frames, int delayCentiseconds);
