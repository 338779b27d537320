#pragma once

#include "platform/linux/ProcessTreeCpuTime.h"
#include "ui/HtmlHostChannel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <chrono>

class HostedHtmlView;
class Logger;
class QLocalSocket;

// The process that runs the web engine for the application's HTML views (quorbelle-html-host,
// beside the binary). It starts with the first view that needs it and ends when it is let go
// with no view left, which hands the engine's whole memory and its helper processes back; the
// next view starts it again. It talks over a socket pair of which only it holds the other end.
// A host that ends on its own or hangs is reported to every view and ended. A host hangs when an
// answer is late and it made no progress meanwhile: it is stopped, or it and its engine's
// processes used next to no processor time. One busy rendering a large page answers late and is
// left to finish, but the user waits no longer than a bound for any answer from it: a page busy
// without end is no page to wait for. While a view is shown the host is asked now and then
// whether it still answers, so a hang shows within seconds rather than at the next request.
class HtmlHostProcess : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerWithin = std::chrono::seconds(5);
    // A late host is watched for half the answer's bound more: one that used at least this share
    // of that time (its engine's processes included) is at work; a hung one uses next to none.
    static constexpr int kBusyPerMille = 100;
    // How long a host at work may go without any answer before it is taken for hung all the same.
    static constexpr std::chrono::milliseconds kBusyAnswerWithin = std::chrono::seconds(30);
    // The engine's cold start, until its first page holds content: loading the engine and its
    // first page process takes far longer than an answer, most of all on a busy machine.
    static constexpr std::chrono::milliseconds kStartWithin = std::chrono::seconds(60);
    // How often the host is asked while a view is shown.
    static constexpr std::chrono::milliseconds kAskEvery = std::chrono::seconds(1);
    // How long a host let go may take to end before it is killed.
    static constexpr std::chrono::milliseconds kEndWithin = std::chrono::seconds(3);

    explicit HtmlHostProcess(Logger& logger, QObject* parent = nullptr);
    ~HtmlHostProcess() override;
    // The one every HTML view of the application uses.
    static HtmlHostProcess& shared();

    // Starts the host unless it runs; whether it runs now. One WARNING says why it cannot.
    bool start();
    bool isRunning() const { return m_socket != nullptr && !m_stopping; }
    // Ends the host unless a view still uses it.
    void stopWhenUnused();
    // How long the host may take to answer a request that waits for one, once started.
    void setAnswerWithin(std::chrono::milliseconds limit);
    // How long a host at work may go without any answer, once started.
    void setBusyAnswerWithin(std::chrono::milliseconds limit);
    // How long the host may take to start, until its first page holds content.
    void setStartWithin(std::chrono::milliseconds limit);
    // Whether the running host's engine has started: its first page has shown content.
    bool hasStarted() const { return m_started; }
    // The bytes of requests the host has not read yet.
    qint64 waitingBytes() const;
    // The host's process id, 0 when none runs.
    qint64 processId() const { return m_process.processId(); }

    // The id the view's messages carry; the view must start the host first.
    int add(HostedHtmlView* view);
    void remove(int id);
    // View `id` came on screen or left it.
    void setShown(int id, bool shown);
    // A request about view `id`; `awaited` when the host must answer it within the limit.
    void send(int id, QLatin1StringView what, QJsonObject message = {}, bool awaited = false);

private:
    static QString program();
    void receive(const QJsonObject& message);
    void answered(int id);
    void watch();
    void ask();
    void answerLate();
    // Runs the watchdog for `limit`, or for what is left of the bound of a host at work.
    void lateAgainWithin(std::chrono::milliseconds limit);
    // How long the host may go without any answer, however much at work.
    std::chrono::milliseconds silentAtMost() const;
    void stopAnswering(const QString& why);
    void ended();
    void lose(const QString& why);

    Logger& m_logger;
    QProcess m_process;
    QLocalSocket* m_socket = nullptr;
    HtmlHostChannel* m_channel = nullptr;
    QHash<int, HostedHtmlView*> m_views;
    int m_nextId = 1;
    // Requests the host has not answered yet, by view; while there are any, the watchdog runs.
    QHash<int, int> m_awaited;
    QTimer m_watchdog;
    // Since the host last answered, or was asked after it had answered everything.
    QElapsedTimer m_sinceAnswer;
    // The late host is being watched for progress: the processor time its processes use from when
    // that began, and since when.
    bool m_checkingProgress = false;
    ProcessTreeCpuTime m_cpu;
    QElapsedTimer m_sinceCheck;
    std::chrono::milliseconds m_answerWithin = kAnswerWithin;
    std::chrono::milliseconds m_busyAnswerWithin = kBusyAnswerWithin;
    std::chrono::milliseconds m_startWithin = kStartWithin;
    // The host's first page has shown content: the engine has started.
    bool m_started = false;
    QSet<int> m_shown;
    QTimer m_asking;
    // The host is being ended on purpose: its end is no loss.
    bool m_stopping = false;
    // Hosts started so far: tells the host let go from the one started after it.
    int m_starts = 0;
};
