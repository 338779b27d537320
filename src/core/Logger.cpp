#include "Logger.h"

#include "QuorbellePaths.h"
#include "RootOwned.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

Logger& Logger::shared()
{
    return RootOwned<Logger>::shared();
}

Logger::Logger(const QString& logsFolder, QDate today, const QLocale& locale)
{
    tzset(); // the zone currentTime() formats in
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

QString Logger::formatLine(const QString& time, LogLevel level, const char* file, int line, const QString& function,
                           const QString& message)
{
    const char* slash = std::strrchr(file, '/');
    const QString fileName = QString::fromUtf8(slash ? slash + 1 : file);
    return time + QStringLiteral(" [") + logLevelText(level) + QStringLiteral("] [") + fileName + QLatin1Char(':') +
           QString::number(line) + QStringLiteral("] ") + function + QStringLiteral(": ") + message + QLatin1Char('\n');
}

QString Logger::currentTime()
{
    // QDateTime re-reads the zone settings on every call, which would make a log call cost
    // microseconds; localtime_r uses the zone read once at start.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[40];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1000000);
    return QString::fromLatin1(text, length);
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
    QString entry = formatLine(currentTime(), level, file, line, function, message);
    bool writerIdle = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0) {
            return;
        }
        // The writer sleeps only on an empty queue; waking it for every line costs a system call.
        writerIdle = m_pending.empty() && !m_writing;
        m_pending.push_back(std::move(entry));
    }
    if (writerIdle) {
        m_wake.notify_one();
    }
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
            const QString line = std::move(m_pending.front());
            m_pending.pop_front();
            m_writing = true;
            lock.unlock();
            const QByteArray entry = line.toUtf8();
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
