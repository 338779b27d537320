/*
 * Sends a logger's output to a temporary folder and reads the file back.
 */
#include "CapturedLog.h"

#include <QFile>

CapturedLog::CapturedLog()
    : m_logger(std::make_unique<Logger>(m_folder.path(), QDate(2026, 1, 2), QLocale::c()))
{
    m_logger->setVerbose(true);
}

QStringList CapturedLog::lines()
{
    // Lines still waiting for the writer would otherwise be missing from the file.
    m_logger->flush();
    QFile file(m_logger->logFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList CapturedLog::linesContaining(const QString& text)
{
    return lines().filter(text);
}
