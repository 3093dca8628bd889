#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

// Loads a card's image URL. Only http and https are fetched; a body over the
// size cap, a stalled or overlong transfer, or data that does not decode
// under the decoder's limits ends the load as failed. The body is decoded on
// the decoder's worker and fitted there to the largest size a card shows; the
// load stays Loading until it is.
class CardImageLoader : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Loading, Loaded, Failed };

    static constexpr qint64 sizeCap = 10 * 1024 * 1024;
    // Twice the widest card's image area, for screens of two device pixels
    // a point.
    static constexpr QSize largestShown{1320, 360};
    static constexpr int defaultTimeoutMs = 20000;

    explicit CardImageLoader(QObject* parent = nullptr);
    ~CardImageLoader() override;

    static bool isFetchable(const QUrl& url);

    // The load fails after timeoutMs without data, or three times that in all.
    void load(const QUrl& url, int timeoutMs = defaultTimeoutMs);

    State state() const { return state_; }
    QImage image() const { return image_; }

signals:
    void stateChanged(State state);

private:
    void finish();
    void imageDecoded();
    void fail();
    void failSoon();
    void setState(State state);

    State state_ = State::Idle;
    QImage image_;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    QFutureWatcher<std::optional<QImage>> decoded_;
};
