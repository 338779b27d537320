#include "ThirdPartyApplication.h"

#include "platform/WindowSystem.h"

#include <QTest>

ThirdPartyApplication::ThirdPartyApplication(QString program, QStringList arguments)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

ThirdPartyApplication::~ThirdPartyApplication()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ThirdPartyApplication::start(std::chrono::milliseconds limit)
{
    m_process.start(m_program, m_arguments);
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    return QTest::qWaitFor(
        [&] {
            const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
            return front && front->processIdentifier == m_process.processId();
        },
        int(limit.count()));
}

std::optional<QRect> ThirdPartyApplication::windowBounds() const
{
    const auto windows = WindowSystem::shared().onScreenWindows();
    for (const WindowDescription& window : windows.value_or(QList<WindowDescription>())) {
        if (window.ownerProcessIdentifier == m_process.processId() && window.bounds) {
            return window.bounds;
        }
    }
    return std::nullopt;
}
