#pragma once

#include <QMap>
#include <QProcess>
#include <chrono>
#include <optional>

// Runs the clipboard-owner application: another application that copies to the clipboard on
// command and reads the clipboard back as other applications see it.
class ClipboardOwner {
public:
    ClipboardOwner();
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    bool start();
    // Copies these formats (MIME type to bytes) and waits until the application owns the clipboard.
    bool copy(const QMap<QString, QByteArray>& formats);
    bool copyImage(int width, int height);
    // Copies these formats, but once asked for any of their data the application stops answering
    // for `stall` (it still lists the formats).
    bool copyStalling(const QMap<QString, QByteArray>& formats, std::chrono::milliseconds stall);
    // Quits the application while it owns the clipboard, and waits until the clipboard has no
    // owner. The event loop does not run meanwhile: nothing of this process has seen the change
    // when it returns.
    void quit();
    // Stops the process (SIGSTOP), so nothing it owns is answered, and lets it go on (SIGCONT).
    void stop();
    void resume();
    // What the clipboard holds now, format by format; absent when no answer came.
    std::optional<QMap<QString, QByteArray>> read();

private:
    void end();
    std::optional<QByteArray> send(const QByteArray& command, const QByteArray& answerWord,
                                   std::chrono::milliseconds limit = std::chrono::milliseconds(8000));

    QProcess m_process;
};
