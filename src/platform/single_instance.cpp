#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <variant>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "com.zuv-notch-ui.SingleInstance")

constexpr qsizetype kMaxRequestBytes = 256;
// How long a launch waits for a copy it reached to read its request. The
// running copy reads it within milliseconds; one that is busy for longer
// finds it queued when it can.
constexpr int kReadWaitMs = 1000;
// Between two tries to reach a copy that holds the lock: it may be between
// taking the lock and listening, or quitting.
constexpr unsigned long kRetryMs = 10;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The address of a socket at `path`, or why it cannot have one.
std::variant<sockaddr_un, QString> socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return QStringLiteral("its path is %1 bytes long, and a socket address holds at most %2")
            .arg(name.size())
            .arg(sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path, name.constData(), name.size());
    return address;
}

// A socket listening at `path`, or why none can be made. Bound here rather
// than by QLocalServer, which reports every failure as a "name error". Linux
// gives the socket file the mode its socket has before bind, so no other
// user may connect even for a moment.
std::variant<int, QString> listeningSocket(const QString& path) {
    const std::variant<sockaddr_un, QString> address = socketAddress(path);
    if (const QString* error = std::get_if<QString>(&address))
        return *error;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return systemError();
    if (::fchmod(socket, S_IRUSR | S_IWUSR) != 0 ||
        ::bind(socket, reinterpret_cast<const sockaddr*>(&std::get<sockaddr_un>(address)), sizeof(sockaddr_un)) != 0 ||
        ::listen(socket, SOMAXCONN) != 0) {
        const QString error = systemError();
        ::close(socket);
        return error;
    }
    return socket;
}

// Whether the copy at the other end read what was sent to it. It closes the
// connection once it has; one that ends first, quitting or crashing, resets
// it instead.
bool readByPeer(int socket) {
    pollfd reply{socket, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&reply, 1, kReadWaitMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return true;
    char byte = 0;
    return ::recv(socket, &byte, 1, MSG_DONTWAIT) >= 0;
}

// Whether the copy listening at `path` took `request`.
bool handOver(const QString& path, const QByteArray& request) {
    const std::variant<sockaddr_un, QString> address = socketAddress(path);
    if (!std::holds_alternative<sockaddr_un>(address))
        return false;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // A copy whose queue is full would keep connect() waiting for good.
    const timeval limit{kReadWaitMs / 1000, (kReadWaitMs % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const bool taken = ::connect(socket, reinterpret_cast<const sockaddr*>(&std::get<sockaddr_un>(address)),
                                 sizeof(sockaddr_un)) == 0 &&
                       ::send(socket, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size() &&
                       readByPeer(socket);
    ::close(socket);
    return taken;
}

QString lockBeside(const QString& socketName) {
    const QFileInfo socket(socketName);
    return socket.dir().filePath(socket.completeBaseName() + QStringLiteral(".lock"));
}

}  // namespace

SingleInstance::SingleInstance(QString socketName, int answerWaitMs)
    : socketName_(std::move(socketName)), answerWaitMs_(answerWaitMs), lock_(lockBeside(socketName_)) {
}

QString SingleInstance::defaultSocketName() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("zuv-notch-ui.sock"));
}

SingleInstance::Role SingleInstance::listen(const QString& request) {
    const QByteArray line = request.toUtf8() + '\n';
    const QDeadlineTimer deadline(answerWaitMs_);
    for (;;) {
        const std::variant<FileLock::Attempt, QString> attempt = lock_.tryLock();
        if (const QString* error = std::get_if<QString>(&attempt)) {
            qCWarning(lcInstance).noquote() << "Two launches at once may both run, for want of a lock:" << *error;
            return elect(line);
        }
        if (std::get<FileLock::Attempt>(attempt) == FileLock::Attempt::Taken)
            return elect(line);
        // The holder runs, is between taking the lock and listening, or is
        // quitting and no longer listens.
        if (handOver(socketName_, line))
            return Role::AnotherRuns;
        if (deadline.hasExpired()) {
            qCWarning(lcInstance).noquote() << "Another copy holds the lock beside" << socketName_
                                            << "but took no request there in" << answerWaitMs_ << "ms";
            return Role::Unanswered;
        }
        QThread::msleep(kRetryMs);
    }
}

SingleInstance::Role SingleInstance::elect(const QByteArray& request) {
    // Only a copy without the lock answers here: one started before an
    // update, or one that could not make the lock either.
    if (handOver(socketName_, request))
        return Role::AnotherRuns;
    // Nobody answered, and no other launch may listen meanwhile: a socket
    // file left by a copy that crashed or quit is stale.
    QLocalServer::removeServer(socketName_);
    const std::variant<int, QString> socket = listeningSocket(socketName_);
    if (const QString* error = std::get_if<QString>(&socket)) {
        qCWarning(lcInstance).noquote() << "Later launches cannot reach this one: no socket at" << socketName_ << "-"
                                        << *error;
        return Role::Unreachable;
    }
    server_ = new QLocalServer(this);
    // It takes the socket over as it is, already listening.
    server_->listen(std::get<int>(socket));
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    return Role::Running;
}

// Connections not yet read are reset with it, so their launches know.
void SingleInstance::close() {
    delete server_;
    server_ = nullptr;
}

void SingleInstance::readRequest() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            const QString request = QString::fromUtf8(socket->readLine(kMaxRequestBytes)).trimmed();
            socket->disconnectFromServer();
            if (!request.isEmpty())
                emit requestReceived(request);
        });
    }
}

#include "moc_single_instance.cpp"
