/*
 * Makes a later start of the program pass its command line to the window already running. start()
 * either connects to the socket and waits for a one-byte answer, or, when nobody listens, becomes
 * the listener itself. In the listening process acceptConnection() reads the message, answers it
 * and calls deliver(), which keeps it in waiting_ until setReceiver() has been called.
 */
#include "app/window_handover.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace pelimoor {

namespace {

constexpr quint32 kMagic = 0x504C4D31; // "PLM1"
constexpr int kConnectMs = 1000;
// The running window may be busy painting or inside a dialog's event loop;
// it still takes a hand-over within this time.
constexpr int kAnswerMs = 10000;
constexpr char kTaken = 'K';

// Only a process of the same user may hand over archives.
bool peerIsSameUser(const QLocalSocket *socket) {
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies the peer's user id, so it does not depend on what the peer sends. A
    // failed query counts as another user.
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0)
        return false;
    return credentials.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

// Without a usable runtime folder socketPath_ stays empty and lock_ null; start() tests the path
// before it touches the lock.
WindowHandover::WindowHandover(const QString &program, QObject *parent) : QObject(parent) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir().mkpath(runtime)) {
        socketPath_ = runtime + QStringLiteral("/pelimoor-") + program + QStringLiteral(".socket");
        lock_ = std::make_unique<QLockFile>(runtime + QStringLiteral("/pelimoor-") + program +
                                            QStringLiteral(".lock"));
    }
    // Has to be set before listen(), which creates the socket with these permissions.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &WindowHandover::acceptConnection);
}

WindowHandover::~WindowHandover() = default;

// Only connects and hangs up without a message; the listener then has nothing to deliver.
bool WindowHandover::windowRunning() {
    if (socketPath_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    return socket.waitForConnected(kConnectMs);
}

WindowHandover::Start WindowHandover::start(const QString &commandLine, const QString &folder) {
    if (socketPath_.isEmpty() || !lock_->tryLock(kAnswerMs))
        return Start::Alone;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(kConnectMs)) {
        // A listener exists, so other starts need not wait for this one's answer.
        lock_->unlock();
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        // Fixed to the same version as the reader's, so that both ends agree on the format
        // whatever Qt each runs with.
        out.setVersion(QDataStream::Qt_6_0);
        out << kMagic << commandLine << folder;
        socket.write(message);
        socket.flush();
        // Ended only once the window has taken the archives.
        while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(kAnswerMs)) {
        }
        // After a timeout or a hang-up read() returns nothing, which gives Alone.
        return socket.read(1) == QByteArray(1, kTaken) ? Start::Handed : Start::Alone;
    }
    // Nobody listens: a socket file left by a window that ended abnormally
    // goes, and this process listens.
    QLocalServer::removeServer(socketPath_);
    const bool listening = server_.listen(socketPath_);
    // Released only after listen(): a start waiting in tryLock() then connects, instead of
    // removing the new socket.
    lock_->unlock();
    return listening ? Start::First : Start::Alone;
}

void WindowHandover::setReceiver(std::function<void(const QString &, const QString &)> receiver) {
    receiver_ = std::move(receiver);
    // exchange() empties waiting_ before the first call, so no entry is passed on twice.
    for (const auto &[commandLine, folder] : std::exchange(waiting_, {}))
        receiver_(commandLine, folder);
}

void WindowHandover::acceptConnection() {
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        auto *in = new QDataStream(socket);
        in->setVersion(QDataStream::Qt_6_0);
        // QDataStream is no QObject and has no parent to delete it, so it goes with its socket.
        connect(socket, &QObject::destroyed, socket, [in] { delete in; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, in] {
            // A message may arrive in pieces. A failed commit puts the bytes back, and the next
            // readyRead reads it again from its start.
            in->startTransaction();
            quint32 magic = 0;
            QString commandLine, folder;
            *in >> magic >> commandLine >> folder;
            if (!in->commitTransaction())
                return; // not all of it yet
            if (magic != kMagic) {
                socket->abort();
                return;
            }
            // Answered before delivery, so the other process does not wait for whatever the
            // receiver does.
            socket->write(QByteArray(1, kTaken));
            socket->flush();
            deliver(commandLine, folder);
        });
    }
}

void WindowHandover::deliver(const QString &commandLine, const QString &folder) {
    if (receiver_)
        receiver_(commandLine, folder);
    else
        waiting_.append({commandLine, folder});
}

} // namespace pelimoor
