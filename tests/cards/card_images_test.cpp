/*
 * Exercises the animated image player and the card image loader against real data and a local HTTP
 * server. The player tests load GIF or PNG bytes, then poll with waitUntil while the event loop
 * runs, reading frame count, index and running state. They also time frameChanged, to check each
 * frame's delay and that the loop keeps turning during a heavy decode. The loader tests point it
 * at an ImageServer whose canned reply httpReply builds, and loadFrom waits until its state leaves
 * Loading.
 */
#include "cards/animated_image_player.h"
#include "cards/card_image_loader.h"
#include "support/animated_gif.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// Encodes a 3 by 2 yellow image as PNG bytes: the still image for the player and the good body for
// the server.
QByteArray png() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool decoded(const AnimatedImagePlayer& player) {
    // Waits up to 5 seconds for decoding to end; false means it never did.
    return waitUntil([&] { return !player.isDecoding(); }, 5000);
}

TEST(AnimatedImagePlayer, EachFrameStaysForItsOwnDelayAndLoops) {
    AnimatedImagePlayer player;
    QList<qint64> changes;
    QElapsedTimer clock;
    clock.start();
    // Records the elapsed milliseconds at every frame change, so the gap between two entries is
    // how long a frame stayed.
    QObject::connect(&player, &AnimatedImagePlayer::frameChanged, [&] { changes.append(clock.elapsed()); });
    player.loadData(animatedGif({5, 20}));
    ASSERT_TRUE(decoded(player));
    EXPECT_EQ(player.frameCount(), 2);
    EXPECT_TRUE(player.isRunning());
    ASSERT_TRUE(waitUntil([&] { return changes.size() >= 4; }, 2000));
    // GIF delays count hundredths of a second, so the frames should stay about 50 and 200 ms; the
    // bounds allow a few ms early and cap the longer one.
    EXPECT_GE(changes[1] - changes[0], 45);
    EXPECT_GE(changes[2] - changes[1], 190);
    EXPECT_LT(changes[2] - changes[1], 400);
    // Four changes show frames 0, 1, 0, 1, so the index ends at 1.
    EXPECT_EQ(player.currentFrameIndex(), 1) << "wrapped to the start and went on";
}

TEST(AnimatedImagePlayer, SameDataKeepsPlayingNewDataRestarts) {
    AnimatedImagePlayer player;
    const QByteArray gif = animatedGif({3, 3, 3});
    player.loadData(gif);
    ASSERT_TRUE(waitUntil([&] { return player.currentFrameIndex() == 2; }, 1000));
    // Identical bytes start no new decode and leave the animation where it was.
    player.loadData(gif);
    EXPECT_FALSE(player.isDecoding());
    EXPECT_EQ(player.currentFrameIndex(), 2);
    player.loadData(animatedGif({3, 3}));
    ASSERT_TRUE(decoded(player));
    EXPECT_EQ(player.currentFrameIndex(), 0);
    EXPECT_EQ(player.frameCount(), 2);
}

TEST(AnimatedImagePlayer, StillAndUndecodableData) {
    AnimatedImagePlayer player;
    player.loadData(png());
    ASSERT_TRUE(decoded(player));
    EXPECT_EQ(player.frameCount(), 1);
    EXPECT_FALSE(player.isRunning()) << "a still image arms no timer";
    EXPECT_EQ(player.currentImage().size(), QSize(3, 2));
    player.loadData("nothing");
    ASSERT_TRUE(decoded(player));
    EXPECT_EQ(player.currentImage().size(), QSize(3, 2)) << "keeps what it showed";
    EXPECT_FALSE(player.isRunning());
}

// 16 frames of 2048 x 2048: the whole frame budget to decode.
TEST(AnimatedImagePlayer, TheEventLoopRunsWhileFramesDecode) {
    AnimatedImagePlayer player;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A 1 ms timer counts event loop turns; if decoding blocked the loop, no tick would land
    // before the first frame.
    ticker.start(1);
    int ticksAtFirstFrame = -1;
    QObject::connect(&player, &AnimatedImagePlayer::frameChanged, [&] {
        if (ticksAtFirstFrame < 0)
            ticksAtFirstFrame = ticks;
    });
    player.loadData(animatedGif(QList<int>(16, 5), QSize(2048, 2048)));
    ASSERT_TRUE(waitUntil([&] { return ticksAtFirstFrame >= 0; }, 20000));
    EXPECT_GT(ticksAtFirstFrame, 0);
    EXPECT_EQ(player.frameCount(), 16);
}

// Two heavy animations loaded one after the other: the first is dropped.
TEST(AnimatedImagePlayer, OnlyTheLatestDataIsShown) {
    AnimatedImagePlayer player;
    player.loadData(animatedGif(QList<int>(16, 5), QSize(2048, 2048)));
    // The second load comes while the first still decodes; the player must end on its three 1 by 1
    // frames, not the sixteen large ones.
    player.loadData(animatedGif({5, 5, 5}));
    ASSERT_TRUE(decoded(player));
    EXPECT_EQ(player.frameCount(), 3);
    EXPECT_EQ(player.currentImage().size(), QSize(1, 1));
}

// A loopback server answering each request with a canned reply; an empty
// reply never answers.
class ImageServer : public QTcpServer {
public:
    // Listens on the loopback address at a port the system picks; url() reads that port back.
    explicit ImageServer(QByteArray reply, bool close = true) : reply_(std::move(reply)), close_(close) {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Answers only once a read chunk holds the blank line that ends the request
                    // headers.
                    if (!socket->readAll().contains("\r\n\r\n") || reply_.isEmpty())
                        return;
                    socket->write(reply_);
                    // With close false the connection stays open after the reply, so the client
                    // cannot learn from a closed socket that the body ended.
                    if (close_)
                        socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/face.png").arg(serverPort())); }

private:
    QByteArray reply_;
    bool close_;
};

QByteArray httpReply(const QByteArray& status, const QByteArray& body, qint64 length = -1) {
    // Content-Length is the body size unless a length is given, which lets a reply announce more
    // than it sends.
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(length < 0 ? body.size() : length) +
           "\r\nConnection: close\r\n\r\n" + body;
}

CardImageLoader::State loadFrom(const QUrl& url, int timeoutMs = 5000) {
    CardImageLoader loader;
    loader.load(url, timeoutMs);
    (void)waitUntil([&] { return loader.state() != CardImageLoader::State::Loading; }, timeoutMs + 3000);
    // The wait's result is ignored: a load still in Loading after the timeout plus 3 seconds is
    // returned as it is and fails the caller's check.
    return loader.state();
}

TEST(CardImageLoader, LoadsAnImageOverHttp) {
    ImageServer server(httpReply("200 OK", png()));
    CardImageLoader loader;
    loader.load(server.url());
    EXPECT_EQ(loader.state(), CardImageLoader::State::Loading);
    ASSERT_TRUE(waitUntil([&] { return loader.state() == CardImageLoader::State::Loaded; }, 5000));
    EXPECT_EQ(loader.image().size(), QSize(3, 2));
}

TEST(CardImageLoader, FailuresEndTheLoad) {
    ImageServer missing(httpReply("404 Not Found", "nope"));
    EXPECT_EQ(loadFrom(missing.url()), CardImageLoader::State::Failed);
    ImageServer garbage(httpReply("200 OK", "this is no image"));
    EXPECT_EQ(loadFrom(garbage.url()), CardImageLoader::State::Failed);
    // A few hundred bytes that claim a canvas of 144 MB.
    ImageServer vast(httpReply("200 OK", animatedGif({5}, QSize(6000, 6000))));
    EXPECT_EQ(loadFrom(vast.url()), CardImageLoader::State::Failed);
    // Announces more than the cap and then keeps the line open: only the cap
    // ends this load quickly.
    QElapsedTimer clock;
    clock.start();
    ImageServer oversized(httpReply("200 OK", png(), CardImageLoader::sizeCap + 1), false);
    EXPECT_EQ(loadFrom(oversized.url(), 10000), CardImageLoader::State::Failed);
    EXPECT_LT(clock.elapsed(), 2000);
    ImageServer silent{QByteArray()};
    clock.restart();
    // A server that never answers: the 300 ms timeout must end the load well within 2 s.
    EXPECT_EQ(loadFrom(silent.url(), 300), CardImageLoader::State::Failed);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(CardImageLoader, OnlyHttpAndHttpsAreFetched) {
    // A file, an FTP and a data URL, and an http URL with no host, must fail at once, with no
    // wait.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/a.png", "data:image/png;base64,AAAA", "http://"}) {
        CardImageLoader loader;
        loader.load(QUrl(url));
        EXPECT_EQ(loader.state(), CardImageLoader::State::Failed) << url;
    }
}

}  // namespace
