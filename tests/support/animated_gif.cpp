#include "support/animated_gif.h"

namespace {

void appendWord(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Codes one bit wider than the colour indices. The table is cleared before
// the code width would grow: no compression, but any decoder reads it.
class CodeWriter {
public:
    explicit CodeWriter(int minimumCodeSize)
        : clearCode_(1 << minimumCodeSize), codeWidth_(minimumCodeSize + 1), sinceClear_(codesPerClear()) {}

    void writePixel(int index) {
        if (sinceClear_ == codesPerClear()) {
            write(clearCode_);
            sinceClear_ = 0;
        }
        write(index);
        ++sinceClear_;
    }

    QByteArray finish() {
        write(clearCode_ + 1);
        if (pendingBits_ > 0)
            bytes_.append(char(pending_ & 0xFF));
        return bytes_;
    }

private:
    // Each code after the first adds a table entry after clear and end.
    int codesPerClear() const { return clearCode_ - 2; }

    void write(int code) {
        pending_ |= quint32(code) << pendingBits_;
        pendingBits_ += codeWidth_;
        for (; pendingBits_ >= 8; pendingBits_ -= 8, pending_ >>= 8)
            bytes_.append(char(pending_ & 0xFF));
    }

    int clearCode_;
    int codeWidth_;
    int sinceClear_;
    QByteArray bytes_;
    quint32 pending_ = 0;
    int pendingBits_ = 0;
};

// GIF codes start at two bits, however few the colours.
int minimumCodeSize(qsizetype colours) {
    int bits = 2;
    while ((1 << bits) < colours)
        ++bits;
    return bits;
}

QByteArray pixelCodes(const QImage& indexed, int codeSize) {
    CodeWriter writer(codeSize);
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            writer.writePixel(line[x]);
    }
    return writer.finish();
}

void appendSubBlocks(QByteArray& out, const QByteArray& data) {
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
}

void appendFrame(QByteArray& gif, const QImage& image, int delayCentiseconds) {
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    gif.append(QByteArray::fromHex("21F904"));
    gif.append(char(0x04));  // leave the frame in place
    appendWord(gif, delayCentiseconds);
    gif.append(char(0));
    gif.append(char(0));
    gif.append(char(0x2C));
    appendWord(gif, 0);
    appendWord(gif, 0);
    appendWord(gif, indexed.width());
    appendWord(gif, indexed.height());
    QList<QRgb> table = indexed.colorTable();
    const int codeSize = minimumCodeSize(table.size());
    table.resize(1 << codeSize);
    gif.append(char(0x80 | (codeSize - 1)));  // a local colour table
    for (QRgb rgb : table) {
        gif.append(char(qRed(rgb)));
        gif.append(char(qGreen(rgb)));
        gif.append(char(qBlue(rgb)));
    }
    gif.append(char(codeSize));
    appendSubBlocks(gif, pixelCodes(indexed, codeSize));
}

QByteArray header(QSize canvas) {
    QByteArray gif("GIF89a");
    appendWord(gif, canvas.width());
    appendWord(gif, canvas.height());
    gif.append(char(0));  // no global colour table
    gif.append(char(0));
    gif.append(char(0));
    return gif;
}

}  // namespace

QByteArray animatedGif(const QList<int>& delaysCentiseconds, QSize canvas) {
    QByteArray gif = header(canvas);
    QImage pixel(1, 1, QImage::Format_RGB32);
    for (int i = 0; i < delaysCentiseconds.size(); ++i) {
        pixel.fill(i % 2 == 0 ? Qt::black : Qt::white);
        appendFrame(gif, pixel, delaysCentiseconds[i]);
    }
    gif.append(char(0x3B));
    return gif;
}

QByteArray animatedGif(const QList<QImage>& frames, int delayCentiseconds) {
    QByteArray gif = header(frames.isEmpty() ? QSize() : frames.first().size());
    for (const QImage& frame : frames)
        appendFrame(gif, frame, delayCentiseconds);
    gif.append(char(0x3B));
    return gif;
}
