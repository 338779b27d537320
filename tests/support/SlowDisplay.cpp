/*
 * Relays X connections between a socket of its own and the server in DISPLAY, on one thread that
 * polls them all. The constructor claims a free display number and starts the thread; relay()
 * accepts clients and runs pass() on each connection, which forwards requests at once and buffers
 * the server's data while a hold lasts. Once the thread runs, the caller's side steers it only
 * through atomics and the wake pipe.
 */
#include "SlowDisplay.h"

#include <QFile>
#include <QList>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray socketPathOf(int display)
{
    return "/tmp/.X11-unix/X" + QByteArray::number(display);
}

// Returns a descriptor the caller must close, or -1.
int connectTo(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

// write() may take only part of the bytes or be interrupted by a signal, so it is repeated from
// where it stopped.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace

SlowDisplay::SlowDisplay()
{
    const QByteArray display = qgetenv("DISPLAY");
    // Only a local name such as ":0" maps to a socket path; with "host:0" the relay doesn't start
    // and name() stays empty.
    if (!display.startsWith(':') || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        return;
    }
    for (int number = 700; number < 800 && m_listener < 0; ++number) {
        const QByteArray path = socketPathOf(number);
        if (QFile::exists(QString::fromLatin1(path))) {
            continue;
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        // bind() fails on a path that exists, so if another process takes the number after the
        // check above, the loop moves on to the next.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
            m_listener = fd;
            m_socketPath = path;
            m_name = ':' + QByteArray::number(number);
        } else {
            ::close(fd);
        }
    }
    if (m_listener >= 0) {
        // Started last, because the thread reads the listener and the pipe without a lock.
        m_thread = std::thread([this] { relay(); });
    }
}

SlowDisplay::~SlowDisplay()
{
    // The flag is set before the byte is written, so the thread sees it when poll() wakes. The
    // join comes before the closing, as the thread still uses these descriptors until then.
    m_stopping = true;
    if (m_wake[1] >= 0) {
        ::write(m_wake[1], "x", 1);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!m_socketPath.isEmpty()) {
        ::unlink(m_socketPath.constData());
    }
}

void SlowDisplay::holdBack(std::chrono::milliseconds delay)
{
    // Replaces an earlier hold, even a longer one. The thread needs no wake-up: pass() reads the
    // new time when data next arrives.
    m_heldUntil = (Clock::now() + delay).time_since_epoch().count();
}

void SlowDisplay::holdBackFromNextRequest(std::chrono::milliseconds delay)
{
    m_holdFromNextRequest = delay.count();
}

// Moves what came from either side on; what the server sent waits while the hold lasts. False
// once either side has closed.
bool SlowDisplay::pass(Link& link, short fromClient, short fromServer)
{
    char buffer[65536];
    if (fromClient & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(link.client, buffer, sizeof buffer);
        // The exchange takes the delay once, whichever client sends first. The hold starts before
        // the request is forwarded below, so its answer can't slip through ahead of it.
        if (const auto delay = n > 0 ? m_holdFromNextRequest.exchange(0) : 0) {
            holdBack(std::chrono::milliseconds(delay));
        }
        if (n <= 0 || !writeAll(link.server, QByteArray(buffer, n))) {
            return false;
        }
    }
    if (fromServer & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(link.server, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        link.held.append(buffer, n);
    }
    // Reached without any event too, so a poll() that merely timed out releases what was held, in
    // the order it came.
    if (!link.held.isEmpty() && Clock::now() >= heldUntil()) {
        return writeAll(link.client, std::exchange(link.held, {}));
    }
    return true;
}

SlowDisplay::Clock::time_point SlowDisplay::heldUntil() const
{
    return Clock::time_point(Clock::duration(m_heldUntil.load()));
}

void SlowDisplay::relay()
{
    // ":1.0" loses its colon and its screen number and gives 1.
    const QByteArray serverPath = socketPathOf(qgetenv("DISPLAY").mid(1).split('.').first().toInt());
    QList<Link> links;
    while (!m_stopping) {
        const Clock::time_point until = heldUntil();
        const bool holding = Clock::now() < until;
        // Entry 0 is the pipe and 1 the listener; link i has its client at 2 + 2i and its server
        // at 3 + 2i, so link 1 uses 4 and 5.
        QList<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link& link : std::as_const(links)) {
            watched.append({link.client, POLLIN, 0});
            watched.append({link.server, POLLIN, 0});
        }
        int timeout = -1;
        if (holding) {
            // Rounded up with 1 ms more, so that poll() doesn't return just short of the end and
            // spin.
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count()) + 1;
        }
        if (::poll(watched.data(), nfds_t(watched.size()), timeout) < 0 && errno != EINTR) {
            break;
        }
        for (qsizetype i = 0; i < links.size(); ++i) {
            if (!pass(links[i], watched[2 + 2 * i].revents, watched[3 + 2 * i].revents)) {
                ::close(links[i].client);
                ::close(links[i].server);
                // Only marked here: removing the link now would shift the others against their
                // entries in `watched`. New clients are added after this loop for the same reason.
                links[i].client = -1;
            }
        }
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectTo(serverPath) : -1;
            if (server >= 0) {
                links.append({client, server, {}});
            } else if (client >= 0) {
                ::close(client);
            }
        }
        links.removeIf([](const Link& link) { return link.client < 0; });
    }
    for (const Link& link : std::as_const(links)) {
        ::close(link.client);
        ::close(link.server);
    }
}
