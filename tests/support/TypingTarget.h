#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

// Runs the typing-target application (a focused rich text field in a window of its own) and
// reads back what it received: "text", "html", "images" (sizes such as "4x3"), "keys" (named
// keys such as "Return", "Shift+Return", "Ctrl+V"), "focused", its "window" id and "title".
class TypingTarget {
public:
    TypingTarget();
    ~TypingTarget();

    enum class Field { richText, plainText };

    // Starts the application and waits until its field has the keyboard focus. A plain text
    // field pastes only the plain text of what it is given, as a terminal does.
    bool start(Field field = Field::richText, const QString& title = QStringLiteral("Typing target"));
    // From the next start on, the field fetches what a paste key pastes only this long after the
    // key, as an application on a busy machine does.
    void fetchPastesAfter(std::chrono::milliseconds delay) { m_fetchDelay = delay; }
    // Renames the window and waits until it has the new title.
    bool setTitle(const QString& title);
    // Ends the application and waits until it is gone.
    void kill();

    qint64 processIdentifier() const { return m_process.processId(); }
    quint64 windowId() const { return state().value(QStringLiteral("window")).toString().toULongLong(); }

    QJsonObject state() const;
    QString text() const { return state().value(QStringLiteral("text")).toString(); }
    QStringList keys() const;

    // Runs the event loop until `condition` holds on the state, for at most `limit`.
    bool waitFor(const std::function<bool(const QJsonObject&)>& condition,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const;
    bool waitForText(const QString& text) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    std::chrono::milliseconds m_fetchDelay{0};
};

// Runs the event loop until `condition` holds, for at most `limit`.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// The path of a helper application built into tests/apps/ of the build folder.
QString testAppPath(const QString& name);
