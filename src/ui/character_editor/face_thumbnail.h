#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AnimatedImageView;

// A face's picture in a 64 × 64 square with rounded corners. Data of more
// than one frame plays; other data is decoded as a still off the main thread
// and under the decoder's limits; data that does not decode leaves the square
// empty; no data at all shows a dashed face.
class FaceThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 64;

    explicit FaceThumbnail(const QByteArray& bytes, QWidget* parent = nullptr);

    bool isAnimated() const { return animation_ != nullptr; }
    bool isDecoding() const { return decoding_; }
    const QImage& still() const { return still_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> decodeStill(QByteArray bytes);
    void paintPlaceholder(QPainter& painter) const;

    bool hasData_;
    bool decoding_ = false;
    AnimatedImageView* animation_ = nullptr;
    QImage still_;
};
