/*
 * Fetches a card image over http or https, guarding against oversized or slow bodies, then decodes
 * and fits the image on a worker thread. State goes Idle → Loading → Loaded or Failed, and
 * stateChanged fires on each change. A failure from the size checks is queued and runs later.
 * Replies and decode results that arrive after the load has already ended are ignored.
 */
#include "cards/card_image_loader.h"

#include "cards/pixel_reveal.h"
#include "platform/animated_image_decoder.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
Q_LOGGING_CATEGORY(lcImage, "com.zuv-notch-ui.CardImageLoader")

QNetworkAccessManager& network() {
    // One manager, intentionally never deleted, is shared by every loader.
    static auto* manager = new QNetworkAccessManager;
    return *manager;
}

QString loggable(const QUrl& url) {
    // User info, query and fragment are stripped before URLs reach the log.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}
}  // namespace

CardImageLoader::CardImageLoader(QObject* parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &CardImageLoader::fail);
    connect(&decoded_, &QFutureWatcherBase::finished, this, &CardImageLoader::imageDecoded);
}

CardImageLoader::~CardImageLoader() {
    if (reply_)
        reply_->abort();
    decoded_.cancel();
}

bool CardImageLoader::isFetchable(const QUrl& url) {
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

void CardImageLoader::load(const QUrl& url, int timeoutMs) {
    if (!isFetchable(url)) {
        qCInfo(lcImage) << "Not loading image from" << loggable(url);
        setState(State::Failed);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Cookies are neither sent nor stored, and the cache is neither read nor written.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    reply_ = network().get(request);
    setState(State::Loading);
    // The transfer time-out catches a stall; this one a server that trickles.
    deadline_.start(timeoutMs * 3);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        // A missing Content-Length header reads as 0 and never trips the cap.
        const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > sizeCap)
            failSoon();
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > sizeCap)
            failSoon();
    });
    connect(reply_, &QNetworkReply::finished, this, &CardImageLoader::finish);
}

void CardImageLoader::finish() {
    // Nothing happens if fail() already detached the reply or the load has otherwise ended.
    if (!reply_ || state_ != State::Loading)
        return;
    deadline_.stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // deleteLater keeps the reply valid for the rest of this call, including readAll below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcImage) << "Image load failed:" << loggable(reply->url()) << reply->errorString();
        setState(State::Failed);
        return;
    }
    // The image is fitted to largestShown on the worker as well; an undecodable body becomes an
    // empty optional.
    decoded_.setFuture(AnimatedImageDecoder::decodeStillOnWorker(reply->readAll())
                           .then([](const std::optional<QImage>& image) -> std::optional<QImage> {
                               if (!image)
                                   return std::nullopt;
                               return fitImage(*image, largestShown);
                           }));
}

void CardImageLoader::imageDecoded() {
    // A result that arrives after the load has ended is dropped.
    if (state_ != State::Loading)
        return;
    // An empty result becomes a null image, which marks the load Failed.
    image_ = decoded_.result().value_or(QImage());
    setState(image_.isNull() ? State::Failed : State::Loaded);
}

// Aborting from inside the reply's own signal upsets it; leave it first.
void CardImageLoader::failSoon() {
    QMetaObject::invokeMethod(this, &CardImageLoader::fail, Qt::QueuedConnection);
}

void CardImageLoader::fail() {
    deadline_.stop();
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        // The reply is disconnected before it is aborted, so the finished signal that the abort
        // causes never reaches finish().
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // A load that has already Loaded or Failed keeps its state.
    if (state_ == State::Loading)
        setState(State::Failed);
}

void CardImageLoader::setState(State state) {
    state_ = state;
    emit stateChanged(state);
}

#include "moc_card_image_loader.cpp"
