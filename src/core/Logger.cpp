#include "Logger.h"

#include "QuorbellePaths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

Logger& Logger::shared()
{
    static const std::unique_ptr<Logger> instance = [] {
        QuorbellePaths::makePrivateFolder(QuorbellePaths::root());
        return std::make_unique<Logger>(QuorbellePaths::logs(), QDate::currentDate(), QLocale::system());
    }();
    return *instance;
}

Logger::Logger(const QString& logsFolder, QDate today, const QLocale& locale)
{
    m_writer = std::thread([this] { writerLoop(); });
    setupLogFile(logsFolder, today, locale);
}

Logger::~Logger()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_writer.join();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QString Logger::logFileName(QDate date, const QLocale& locale)
{
    QString day = locale.toString(date, QLocale::ShortFormat);
    day.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("quorbelle-") + day + QStringLiteral(".log");
}

QString Logger::formatLine(const QString& time, LogLevel level, const char* file, int line,
                           const QString& function, const QString& message)
{
    const QString fileName = QFileInfo(QString::fromUtf8(file)).fileName();
    return time + QStringLiteral(" [") + logLevelText(level) + QStringLiteral("] [") + fileName +
           QLatin1Char(':') + QString::number(line) + QStringLiteral("] ") + function + QStringLiteral(": ") +
           message + QLatin1Char('\n');
}

void Logger::setupLogFile(const QString& logsFolder, QDate today, const QLocale& locale)
{
    // Logs carry the device identifier and what the user selected: keep them private.
    QuorbellePaths::makePrivateFolder(logsFolder);

    m_path = logsFolder + QLatin1Char('/') + logFileName(today, locale);
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);

    const QString location = QStringLiteral("📝 Log file location: ") + m_path;
    std::fprintf(stdout, "%s\n", location.toUtf8().constData());
    std::fflush(stdout);
    QLOG(*this, LogLevel::info, "setupLogFile()", location);
}

void Logger::log(const QString& message, LogLevel level, const char* file, const QString& function, int line)
{
    if (level == LogLevel::debug && !isVerbose()) {
        return;
    }
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QByteArray entry = formatLine(time, level, file, line, function, message).toUtf8();
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0) {
            return;
        }
        m_pending.push_back(std::move(entry));
    }
    m_wake.notify_one();
}

void Logger::flush()
{
    std::unique_lock lock(m_mutex);
    m_drained.wait(lock, [this] { return m_pending.empty() && !m_writing; });
}

void Logger::writerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        while (!m_pending.empty()) {
            QByteArray entry = std::move(m_pending.front());
            m_pending.pop_front();
            m_writing = true;
            lock.unlock();
            // One write per entry: O_APPEND keeps entries whole even with another process on the file.
            qsizetype written = 0;
            while (written < entry.size()) {
                const ssize_t n = ::write(m_fd, entry.constData() + written, size_t(entry.size() - written));
                if (n <= 0) {
                    break; // disk full or file gone: logging stays silent
                }
                written += n;
            }
            lock.lock();
            m_writing = false;
        }
        m_drained.notify_all();
        if (m_stopping) {
            return;
        }
    }
}
