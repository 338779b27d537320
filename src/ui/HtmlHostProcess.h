#pragma once

#include "ui/HtmlHostChannel.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <chrono>

class HostedHtmlView;
class Logger;
class QLocalSocket;

// The process that runs the web engine for the application's HTML views (quorbelle-html-host,
// beside the binary). It starts with the first view that needs it and ends when it is let go
// with no view left, which hands the engine's whole memory and its helper processes back; the
// next view starts it again. It talks over a socket pair of which only it holds the other end.
// A host that ends on its own or stops answering is reported to every view and ended.
class HtmlHostProcess : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnswerWithin = std::chrono::seconds(10);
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
    // How long the host may take to answer a request that waits for one.
    void setAnswerWithin(std::chrono::milliseconds limit) { m_watchdog.setInterval(limit); }
    // The host's process id, 0 when none runs.
    qint64 processId() const { return m_process.processId(); }

    // The id the view's messages carry; the view must start the host first.
    int add(HostedHtmlView* view);
    void remove(int id);
    // A request about view `id`; `awaited` when the host must answer it within the limit.
    void send(int id, QLatin1StringView what, QJsonObject message = {}, bool awaited = false);

private:
    static QString program();
    void receive(const QJsonObject& message);
    void answered();
    void stopAnswering();
    void ended();
    void lose(const QString& why);

    Logger& m_logger;
    QProcess m_process;
    QLocalSocket* m_socket = nullptr;
    HtmlHostChannel* m_channel = nullptr;
    QHash<int, HostedHtmlView*> m_views;
    int m_nextId = 1;
    // Requests the host has not answered yet; while there are any, the watchdog runs.
    int m_awaited = 0;
    QTimer m_watchdog;
    // The host is being ended on purpose: its end is no loss.
    bool m_stopping = false;
    // Hosts started so far: tells the host let go from the one started after it.
    int m_starts = 0;
};
