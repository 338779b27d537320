#include "ui/HtmlHostProcess.h"

#include "core/DeferredModule.h"
#include "core/Logger.h"
#include "core/RootOwned.h"
#include "platform/linux/ProcessStat.h"
#include "platform/linux/ShortTimeSlices.h"
#include "ui/HostedHtmlView.h"
#include "ui/HtmlHostProtocol.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace HtmlHostProtocol;

namespace {

const QString kProgram = QStringLiteral("quorbelle-html-host");
} // namespace

HtmlHostProcess::HtmlHostProcess(Logger& logger, QObject* parent)
    : QObject(parent)
    , m_logger(logger)
{
    // The engine's own lines go where the application's go.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    connect(&m_process, &QProcess::finished, this, &HtmlHostProcess::ended);
    m_watchdog.setSingleShot(true);
    // A coarse timer may run out before the bound of a host at work has.
    m_watchdog.setTimerType(Qt::PreciseTimer);
    connect(&m_watchdog, &QTimer::timeout, this, &HtmlHostProcess::answerLate);
    m_asking.setInterval(kAskEvery);
    connect(&m_asking, &QTimer::timeout, this, &HtmlHostProcess::ask);
}

HtmlHostProcess::~HtmlHostProcess()
{
    m_stopping = true;
    m_process.kill();
    m_process.waitForFinished(int(kEndWithin.count()));
    // A host that has not ended by now ends in the process object's own destructor, after the
    // members that ended() clears are gone.
    disconnect(&m_process, nullptr, this, nullptr);
}

HtmlHostProcess& HtmlHostProcess::shared()
{
    return RootOwned<HtmlHostProcess>::shared();
}

QString HtmlHostProcess::program()
{
    for (const QString& folder : DeferredModule::defaultFolders()) {
        const QString file = QDir(folder).filePath(kProgram);
        if (QFileInfo(file).isExecutable()) {
            return file;
        }
    }
    return {};
}

bool HtmlHostProcess::start()
{
    if (isRunning()) {
        return true;
    }
    if (m_process.state() != QProcess::NotRunning) {
        // One let go or lost a moment ago, still on its way out.
        m_process.kill();
        m_process.waitForFinished(int(kEndWithin.count()));
    }
    const QString file = program();
    if (file.isEmpty()) {
        QLOG(m_logger, LogLevel::warning, "start()",
             QStringLiteral("No %1 in %2: HTML shows as text")
                 .arg(kProgram, DeferredModule::defaultFolders().join(QStringLiteral(", "))));
        return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        QLOG(m_logger, LogLevel::warning, "start()",
             QStringLiteral("No channel to the HTML host (%1): HTML shows as text").arg(qt_error_string(errno)));
        return false;
    }
    m_process.setProgram(file);
    m_process.setChildProcessModifier([child = ends[1]] {
        // The engine's processes start from the host and take its slice.
        ShortTimeSlices::resetToDefault();
        if (child == kChannelDescriptor) {
            ::fcntl(child, F_SETFD, 0);
        } else {
            ::dup2(child, kChannelDescriptor);
        }
    });
    m_stopping = false;
    m_started = false;
    ++m_starts;
    m_process.start();
    ::close(ends[1]);
    if (!m_process.waitForStarted()) {
        ::close(ends[0]);
        QLOG(m_logger, LogLevel::warning, "start()",
             QStringLiteral("The HTML host did not start (%1): HTML shows as text").arg(m_process.errorString()));
        return false;
    }
    m_socket = new QLocalSocket(this);
    m_socket->setSocketDescriptor(ends[0]);
    m_channel = new HtmlHostChannel(m_socket, m_socket);
    connect(m_channel, &HtmlHostChannel::received, this, &HtmlHostProcess::receive);
    connect(m_channel, &HtmlHostChannel::unreadable, this, [this](const QString& reason) {
        QLOG(m_logger, LogLevel::error, "receive()", QStringLiteral("Dropped a line from the HTML host: ") + reason);
    });
    QLOG(m_logger, LogLevel::debug, "start()",
         QStringLiteral("HTML host started, process %1").arg(m_process.processId()));
    return true;
}

void HtmlHostProcess::stopWhenUnused()
{
    if (!isRunning() || !m_views.isEmpty()) {
        return;
    }
    QLOG(m_logger, LogLevel::debug, "stopWhenUnused()",
         QStringLiteral("HTML host let go: no HTML view was shown for a while"));
    m_stopping = true;
    // The host ends when its channel closes; one that does not is killed. Only that one: a view
    // shown meanwhile may have started the next.
    m_socket->close();
    QTimer::singleShot(kEndWithin, this, [this, letGo = m_starts] {
        if (m_starts == letGo && m_process.state() != QProcess::NotRunning) {
            m_process.kill();
        }
    });
}

qint64 HtmlHostProcess::waitingBytes() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

int HtmlHostProcess::add(HostedHtmlView* view)
{
    const int id = m_nextId++;
    m_views.insert(id, view);
    return id;
}

void HtmlHostProcess::remove(int id)
{
    m_views.remove(id);
    setShown(id, false);
    // A closed view's requests are not answered any more.
    m_awaited.remove(id);
    watch();
}

void HtmlHostProcess::setShown(int id, bool shown)
{
    if (shown && m_views.contains(id)) {
        m_shown.insert(id);
    } else {
        m_shown.remove(id);
    }
    if (m_shown.isEmpty()) {
        m_asking.stop();
    } else if (!m_asking.isActive()) {
        m_asking.start();
    }
}

void HtmlHostProcess::setAnswerWithin(std::chrono::milliseconds limit)
{
    m_answerWithin = limit;
    watch();
}

void HtmlHostProcess::setBusyAnswerWithin(std::chrono::milliseconds limit)
{
    m_busyAnswerWithin = limit;
    watch();
}

void HtmlHostProcess::setStartWithin(std::chrono::milliseconds limit)
{
    m_startWithin = limit;
    watch();
}

void HtmlHostProcess::send(int id, QLatin1StringView what, QJsonObject message, bool awaited)
{
    if (!m_channel || m_stopping) {
        return;
    }
    message.insert(kDo, what);
    message.insert(kView, id);
    if (!m_channel->send(message)) {
        // What it has not read yet is already more than any page needs: it reads no more.
        lose(QStringLiteral("The HTML host stopped reading its requests"));
        m_process.kill();
        return;
    }
    if (awaited) {
        const bool idle = m_awaited.isEmpty();
        ++m_awaited[id];
        if (idle) {
            m_sinceAnswer.start();
            watch();
        }
    }
}

void HtmlHostProcess::receive(const QJsonObject& message)
{
    const QString what = message.value(kDid).toString();
    const int id = message.value(kView).toInt();
    if (what == kDelivered) {
        m_started = true;
    }
    if (what == kMade || what == kPong || what == kDelivered || what == kEvaluated) {
        answered(id);
    }
    if (HostedHtmlView* view = m_views.value(id)) {
        view->handle(message);
    }
}

void HtmlHostProcess::answered(int id)
{
    const auto awaited = m_awaited.find(id);
    if (awaited != m_awaited.end() && --awaited.value() == 0) {
        m_awaited.erase(awaited);
    }
    // Any answer shows the host at work: the next one has the whole limit again.
    m_sinceAnswer.start();
    watch();
}

void HtmlHostProcess::watch()
{
    if (m_awaited.isEmpty()) {
        m_watchdog.stop();
        return;
    }
    m_checkingProgress = false;
    if (m_started) {
        lateAgainWithin(m_answerWithin);
    } else {
        m_watchdog.start(m_startWithin);
    }
}

void HtmlHostProcess::answerLate()
{
    // A stopped host is hung whatever its engine's processes do; the cold start has a bound of its
    // own, however busy the engine is meanwhile.
    const qint64 pid = m_process.processId();
    const std::optional<ProcessStat> host = ProcessStat::of(pid);
    if (!m_started) {
        stopAnswering(QStringLiteral("The HTML host did not finish starting within %1 s")
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(m_startWithin).count()));
        return;
    }
    if (!host || host->isStopped()) {
        stopAnswering(QStringLiteral("The HTML host stopped answering"));
        return;
    }
    if (std::chrono::milliseconds(m_sinceAnswer.elapsed()) >= silentAtMost()) {
        stopAnswering(QStringLiteral("The HTML host stopped answering (no answer for %1 s)")
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(silentAtMost()).count()));
        return;
    }
    if (!m_checkingProgress) {
        m_checkingProgress = true;
        m_cpu.start(ProcessStat::treeOf(pid));
        m_sinceCheck.start();
        lateAgainWithin(m_answerWithin / 2);
        return;
    }
    const qint64 used = m_cpu.usedMilliseconds(ProcessStat::treeOf(pid));
    if (used * 1000 < m_sinceCheck.elapsed() * kBusyPerMille) {
        stopAnswering(QStringLiteral("The HTML host stopped answering"));
        return;
    }
    QLOG(m_logger, LogLevel::debug, "answerLate()",
         QStringLiteral("The HTML host is late but at work (%1 ms of processor time in %2 ms)")
             .arg(used)
             .arg(m_sinceCheck.elapsed()));
    m_checkingProgress = false;
    lateAgainWithin(m_answerWithin);
}

void HtmlHostProcess::lateAgainWithin(std::chrono::milliseconds limit)
{
    const std::chrono::milliseconds left = silentAtMost() - std::chrono::milliseconds(m_sinceAnswer.elapsed());
    m_watchdog.start(std::clamp(left, std::chrono::milliseconds(0), limit));
}

std::chrono::milliseconds HtmlHostProcess::silentAtMost() const
{
    // A host given longer for any one answer is given that long at work too.
    return std::max(m_answerWithin, m_busyAnswerWithin);
}

void HtmlHostProcess::ask()
{
    // One question at a time: while any request waits, the watchdog already runs.
    if (m_awaited.isEmpty() && !m_shown.isEmpty()) {
        send(*m_shown.cbegin(), kPing, {}, true);
    }
}

void HtmlHostProcess::stopAnswering(const QString& why)
{
    lose(why);
    m_process.kill();
}

void HtmlHostProcess::ended()
{
    if (!m_stopping) {
        lose(QStringLiteral("The HTML host ended (exit code %1)").arg(m_process.exitCode()));
    }
    m_awaited.clear();
    m_watchdog.stop();
    if (m_socket) {
        m_socket->deleteLater();
        m_socket = nullptr;
        m_channel = nullptr;
    }
}

void HtmlHostProcess::lose(const QString& why)
{
    // Nothing more goes to it; each view shows its fragment as text instead, and says why.
    m_stopping = true;
    m_awaited.clear();
    m_watchdog.stop();
    m_shown.clear();
    m_asking.stop();
    const QList<HostedHtmlView*> views = m_views.values();
    m_views.clear();
    if (views.isEmpty()) {
        QLOG(m_logger, LogLevel::warning, "ended()", why);
    }
    for (HostedHtmlView* view : views) {
        view->hostLost(why);
    }
}
