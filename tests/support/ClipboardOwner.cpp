/*
 * Drives a helper process over its standard streams: each command is one line on its input, and
 * send() waits for the line of output that answers it. Formats travel as words of base64 in the
 * commands and as a JSON object in the answer to a read. start() must have succeeded before any
 * command is sent.
 */
#include "ClipboardOwner.h"

#include "TypingTarget.h"
#include "platform/x11/X11SelectionReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>

ClipboardOwner::ClipboardOwner()
{
    // Errors go straight to the test's own error output, so only answers are left to read.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ClipboardOwner::~ClipboardOwner()
{
    end();
}

void ClipboardOwner::end()
{
    // The end of its input is the request to exit. A process halted by stop() cannot act on it,
    // and the kill after two seconds ends that one too.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void ClipboardOwner::quit()
{
    end();
    // Asks the X server over a connection of its own, since this process's event loop must not run
    // here. The wait ends quietly after two seconds.
    X11SelectionReader clipboard(X11Connection::sessionDisplayName(), "CLIPBOARD");
    const QDeadlineTimer deadline(2000);
    while (clipboard.owner() != XCB_WINDOW_NONE && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
}

bool ClipboardOwner::start()
{
    m_process.start(testAppPath(QStringLiteral("clipboard-owner")), {});
    // The empty command writes nothing and just waits for the greeting.
    return m_process.waitForStarted() && send(QByteArray(), "ready").has_value();
}

namespace {

QByteArray formatWords(const QMap<QString, QByteArray>& formats)
{
    QByteArray words;
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        // Base64 contains no spaces or line breaks, so the words stay separable and the command
        // stays on one line: text/plain with "hi" becomes " text/plain aGk=".
        words += ' ' + it.key().toLatin1() + ' ' + it.value().toBase64();
    }
    return words;
}

} // namespace

bool ClipboardOwner::copy(const QMap<QString, QByteArray>& formats)
{
    return send("copy" + formatWords(formats), "copied").has_value();
}

bool ClipboardOwner::copyStalling(const QMap<QString, QByteArray>& formats, std::chrono::milliseconds stall)
{
    // The stall, in milliseconds, comes before the formats.
    return send("copy-stalling " + QByteArray::number(qint64(stall.count())) + formatWords(formats), "copied")
        .has_value();
}

void ClipboardOwner::stop()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void ClipboardOwner::resume()
{
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

bool ClipboardOwner::copyImage(int width, int height)
{
    return send("copy-image " + QByteArray::number(width) + ' ' + QByteArray::number(height), "copied").has_value();
}

std::optional<QMap<QString, QByteArray>> ClipboardOwner::read()
{
    const std::optional<QByteArray> answer = send("read", "clipboard");
    if (!answer) {
        return std::nullopt;
    }
    QMap<QString, QByteArray> formats;
    // The JSON follows the first space of the answer. An empty object gives an empty map, which
    // differs from no answer.
    const QJsonObject object = QJsonDocument::fromJson(answer->mid(answer->indexOf(' ') + 1)).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        formats.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    }
    return formats;
}

// The event loop keeps running while the application answers, because it may be reading a
// clipboard that this process owns.
std::optional<QByteArray> ClipboardOwner::send(const QByteArray& command, const QByteArray& answerWord,
                                               std::chrono::milliseconds limit)
{
    if (!command.isEmpty()) {
        m_process.write(command + '\n');
    }
    std::optional<QByteArray> answer;
    waitUntil(
        [&] {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                // The added space keeps a longer word that merely begins the same from matching.
                // Other lines are dropped.
                if (line == answerWord || line.startsWith(QByteArray(answerWord + ' '))) {
                    answer = line;
                }
            }
            // A process that has exited ends the wait early, after the lines it left were read.
            return answer.has_value() || m_process.state() == QProcess::NotRunning;
        },
        limit);
    return answer;
}
