#pragma once

#include "LogLevel.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The application's one file logger. Lines are formatted on the caller's thread and appended
// to the day's file by one writer thread, so a log call never waits for the disk.
class Logger {
public:
    static Logger& shared();

    // Opens (or creates) the log file in `logsFolder` named after `today` in `locale`'s short
    // date style. The shared instance uses ~/.quorbelle/logs, today and the system locale.
    Logger(const QString& logsFolder, QDate today, const QLocale& locale);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void log(const QString& message, LogLevel level, const char* file, const QString& function, int line);

    bool isVerbose() const { return m_verbose.load(std::memory_order_relaxed); }
    void setVerbose(bool verbose) { m_verbose.store(verbose, std::memory_order_relaxed); }

    QString logFilePath() const { return m_path; }

    // Blocks until every line queued so far is on disk (tests, and the end of the process).
    void flush();

    static QString logFileName(QDate date, const QLocale& locale);
    static QString formatLine(const QString& time, LogLevel level, const char* file, int line, const QString& function,
                              const QString& message);

private:
    // Local time as "yyyy-MM-dd HH:mm:ss.SSS".
    static QString currentTime();
    void setupLogFile(const QString& logsFolder, QDate today, const QLocale& locale);
    void writerLoop();

    std::atomic<bool> m_verbose{false};
    QString m_path;
    int m_fd = -1;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<QString> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_writer;
};

// Logs with the caller's source file and line; `function` is the signature the line names.
#define QLOG(logger, level, function, message)                                                                         \
    (logger).log((message), (level), __FILE__, QStringLiteral(function), __LINE__)
