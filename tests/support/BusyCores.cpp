/*
 * Starts endless shell loops on construction and kills them on destruction.
 */
#include "BusyCores.h"

#include <QProcess>
#include <QThread>

BusyCores::BusyCores()
{
    // With 8 hardware threads this makes 16 loops.
    const int loops = 2 * std::max(1, QThread::idealThreadCount());
    for (int i = 0; i < loops; ++i) {
        auto loop = std::make_shared<QProcess>();
        loop->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        m_loops << loop;
    }
}

BusyCores::~BusyCores()
{
    for (const auto& loop : std::as_const(m_loops)) {
        loop->kill();
        // Reaps the process, as a QProcess must not be destroyed while it runs.
        loop->waitForFinished(2000);
    }
}

bool BusyCores::isRunning() const
{
    for (const auto& loop : m_loops) {
        if (!loop->waitForStarted(2000) || loop->state() != QProcess::Running) {
            return false;
        }
    }
    return true;
}
