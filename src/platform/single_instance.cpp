#include "platform/single_instance.h"

#include "platform/file_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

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
// How long a launch waits while another one elects. The election asks for a
// running copy, which takes at most a second or two, and then listens.
constexpr int kElectionWaitMs = 10000;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A socket listening at `path`, or why none can be made. Bound here rather
// than by QLocalServer, which reports every failure as a "name error". Linux
// gives the socket file the mode its socket has before bind, so no other
// user may connect even for a moment.
std::variant<int, QString> listeningSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return QStringLiteral("its path is %1 bytes long, and a socket address holds at most %2")
            .arg(name.size())
            .arg(sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return systemError();
    if (::fchmod(socket, S_IRUSR | S_IWUSR) != 0 ||
        ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socket, SOMAXCONN) != 0) {
        const QString error = systemError();
        ::close(socket);
        return error;
    }
    return socket;
}

}  // namespace

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {
}

QString SingleInstance::defaultSocketName() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("zuv-notch-ui.sock"));
}

// The lock is held from asking until listening, so a launch that waited for
// it finds the winner listening.
SingleInstance::Role SingleInstance::listen() {
    const QFileInfo socket(socketName_);
    FileLock election(socket.dir().filePath(socket.completeBaseName() + QStringLiteral(".lock")));
    if (const std::optional<QString> error = election.lock(kElectionWaitMs))
        qCWarning(lcInstance).noquote() << "Two launches at once may both run, for want of a lock:" << *error;
    return elect();
}

SingleInstance::Role SingleInstance::elect() {
    if (sendToRunning(QString()))
        return Role::AnotherRuns;
    // Nobody answered, and no other launch is between asking and listening:
    // a socket file left by a crashed instance is stale.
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

bool SingleInstance::sendToRunning(const QString& request, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request.toUtf8() + '\n');
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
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
