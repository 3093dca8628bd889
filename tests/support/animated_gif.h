#pragma once

#include <QByteArray>
#include <QList>

// A tiny animated GIF written byte by byte: 1 × 1 frames with the given
// delays in hundredths of a second, alternating black and white.
QByteArray animatedGif(const QList<int>& delaysCentiseconds);
