#include "support/animated_gif.h"

namespace {

void appendWord(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

}  // namespace

QByteArray animatedGif(const QList<int>& delaysCentiseconds) {
    QByteArray gif("GIF89a");
    appendWord(gif, 1);
    appendWord(gif, 1);
    gif.append(char(0x80));  // global colour table of two entries
    gif.append(char(0));
    gif.append(char(0));
    gif.append(QByteArray::fromHex("000000FFFFFF"));
    for (int i = 0; i < delaysCentiseconds.size(); ++i) {
        gif.append(QByteArray::fromHex("21F904"));
        gif.append(char(0x04));  // leave the frame in place
        appendWord(gif, delaysCentiseconds[i]);
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2C));
        appendWord(gif, 0);
        appendWord(gif, 0);
        appendWord(gif, 1);
        appendWord(gif, 1);
        gif.append(char(0));
        // LZW with two-bit codes: clear, the pixel's index, end.
        gif.append(char(2));
        gif.append(char(2));
        gif.append(char(i % 2 == 0 ? 0x44 : 0x4C));
        gif.append(char(0x01));
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    return gif;
}
