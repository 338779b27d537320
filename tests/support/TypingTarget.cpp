/*
 * Runs a separate program with a text field and follows what reaches it through a JSON file. The
 * program is given the path of state.json in this object's folder, and state() reads that file
 * afresh on each call, so the waits here are polls of it. Commands go the other way, as lines on
 * the program's standard input.
 */
#include "TypingTarget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    // The condition is tested before the deadline, so it is tried at least once even with a limit
    // of zero.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Handling events keeps this process's own windows and timers going during the wait, and
        // the short sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

QString testAppPath(const QString& name)
{
    // Test programs sit beside the apps folder, benchmarks in a sibling of the tests folder.
    const QDir programs(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("apps"), QStringLiteral("../tests/apps")}) {
        if (programs.exists(folder + u'/' + name)) {
            return programs.absoluteFilePath(folder + u'/' + name);
        }
    }
    // With the program in neither folder, the path in `apps` is returned anyway, and starting it
    // then fails.
    return programs.absoluteFilePath(QStringLiteral("apps/") + name);
}

TypingTarget::TypingTarget()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TypingTarget::~TypingTarget()
{
    m_process.kill();
    m_process.waitForFinished();
}

bool TypingTarget::start(Field field, const QString& title)
{
    QStringList arguments{m_dir.filePath(QStringLiteral("state.json"))};
    if (field == Field::plainText) {
        arguments << QStringLiteral("--plain");
    }
    arguments << QStringLiteral("--title") << title;
    if (m_fetchDelay.count() > 0) {
        arguments << QStringLiteral("--fetch-after") << QString::number(m_fetchDelay.count());
    }
    m_process.start(testAppPath(QStringLiteral("typing-target")), arguments);
    // A started process may not have its window focused yet, and keys typed then would go
    // elsewhere, so this waits until the program reports focus.
    return m_process.waitForStarted() &&
           waitFor([](const QJsonObject& state) { return state.value(QStringLiteral("focused")).toBool(); });
}

QJsonObject TypingTarget::state() const
{
    QFile file(m_dir.filePath(QStringLiteral("state.json")));
    // A file that is not there yet, or that does not parse, gives an empty object. Its lookups
    // yield false or empty values, so a poll simply tries again.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList TypingTarget::keys() const
{
    QStringList keys;
    for (const QJsonValue& key : state().value(QStringLiteral("keys")).toArray()) {
        keys << key.toString();
    }
    return keys;
}

bool TypingTarget::waitFor(const std::function<bool(const QJsonObject&)>& condition,
                           std::chrono::milliseconds limit) const
{
    return waitUntil([&] { return condition(state()); }, limit);
}

bool TypingTarget::waitForText(const QString& text) const
{
    return waitFor([&](const QJsonObject& state) { return state.value(QStringLiteral("text")).toString() == text; });
}

bool TypingTarget::setTitle(const QString& title)
{
    m_process.write(QStringLiteral("title %1\n").arg(title).toUtf8());
    // Seeing the new title in the state file shows that the program has handled the command, not
    // just been sent it.
    return waitFor([&](const QJsonObject& state) { return state.value(QStringLiteral("title")).toString() == title; });
}

void TypingTarget::kill()
{
    m_process.kill();
    // Once this returns the process is gone, but its state file stays, so state() still gives what
    // was last written.
    m_process.waitForFinished();
}
