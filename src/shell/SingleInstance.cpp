#include "SingleInstance.h"

#include "core/QuorbellePaths.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace {

const QByteArray reopenMessage = "reopen\n";

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Anything else on the socket is ignored: only the owner can reach the folder.
                if (socket->canReadLine() && socket->readLine(64) == reopenMessage) {
                    Q_EMIT reopenRequested();
                }
            });
        }
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/instance.socket");
}

SingleInstance::Role SingleInstance::claim()
{
    QuorbellePaths::makePrivateFolder(m_folder);
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/instance.lock"));
    // Stale only when its process is gone, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Role::primary;
    }
    sendReopen();
    return Role::secondary;
}

bool SingleInstance::listen()
{
    // A socket file left by a copy that crashed.
    QLocalServer::removeServer(socketPath());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(socketPath());
}

bool SingleInstance::sendReopen()
{
    // The running copy may still be starting: give it a moment to listen.
    const QDeadlineTimer deadline(2000);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500)) {
            socket.write(reopenMessage);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
}
