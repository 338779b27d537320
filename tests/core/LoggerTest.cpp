/*
 * Checks the logger from the text of one entry up to a file shared by threads and by restarts.
 * Formatting and file naming are called directly with fixed input; the other tests build a Logger
 * on a folder under the test's home, write through QLOG and read the results back. They flush
 * before reading, so they do not depend on when lines reach the file. Each successful start writes
 * a line of its own, which the expected counts include.
 */
#include "core/Logger.h"

#include "TestEnvironment.h"
#include "UnixMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// A fixed date and locale give the same file name, quorbelle-12-13-26.log, whatever the clock and
// settings of the machine.
const QDate someDay(2026, 12, 13);
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened yields no lines, so the size checks in the tests are what
        // fails.
        return {};
    }
    // Entries end in a line feed, so a plain split would add an empty last item and make the size
    // one too high.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString logsFolder()
{
    return TestEnvironment::home() + QStringLiteral("/.quorbelle/logs");
}

} // namespace

TEST(Logger, FormatsOneEntryPerCall)
{
    struct Case {
        LogLevel level;
        const char* file;
        const char* message;
        const char* expected;
    };
    // Only the part of the path after its last slash is kept. An empty message leaves the colon
    // and space in place, and a line feed in a message is written as it is, so one entry can fill
    // two lines.
    const Case cases[] = {
        {LogLevel::info, "/home/dev/quorbelle/src/core/ConfigManager.cpp", "hello",
         "2026-12-13 09:05:01.042 [INFO] [ConfigManager.cpp:7] init(): hello\n"},
        {LogLevel::debug, "ConfigManager.cpp", "", "2026-12-13 09:05:01.042 [DEBUG] [ConfigManager.cpp:7] init(): \n"},
        {LogLevel::warning, "a/b.cpp", "first\nsecond",
         "2026-12-13 09:05:01.042 [WARNING] [b.cpp:7] init(): first\nsecond\n"},
        {LogLevel::error, "b.cpp", "⚠️ ünïcode",
         "2026-12-13 09:05:01.042 [ERROR] [b.cpp:7] init(): ⚠️ ünïcode\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logger::formatLine(QStringLiteral("2026-12-13 09:05:01.042"), c.level, c.file, 7,
                                     QStringLiteral("init()"), QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(Logger, NamesTheFileAfterTheLocalesShortDate)
{
    struct Case {
        QLocale locale;
        QDate date;
        const char* expected;
    };
    // The slashes of a short date would act as folder separators in a file name, so they become
    // dashes: 1/5/27 gives 1-5-27. The dots of the German form stay.
    const Case cases[] = {
        {usEnglish, QDate(2026, 12, 13), "quorbelle-12-13-26.log"},
        {usEnglish, QDate(2027, 1, 5), "quorbelle-1-5-27.log"},
        {QLocale(QLocale::German, QLocale::Germany), QDate(2026, 12, 13), "quorbelle-13.12.26.log"},
        {QLocale(QLocale::Japanese, QLocale::Japan), QDate(2027, 1, 5), "quorbelle-2027-01-05.log"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logger::logFileName(c.date, c.locale), QString::fromUtf8(c.expected))
            << c.locale.name().toStdString();
    }
}

TEST(Logger, StartsTheDaysPrivateFileAndAnnouncesIt)
{
    // The capture has to start before the constructor, which announces the location itself.
    testing::internal::CaptureStdout();
    Logger logger(logsFolder(), someDay, usEnglish);
    logger.flush();
    const std::string console = testing::internal::GetCapturedStdout();

    const QString path = logsFolder() + QStringLiteral("/quorbelle-12-13-26.log");
    EXPECT_EQ(logger.logFilePath(), path);
    EXPECT_EQ(console, "📝 Log file location: " + path.toStdString() + "\n");
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1);
    // The entry carries the real time and a source line number that moves with edits, so the
    // pattern fixes only their form.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] \[Logger\.cpp:\d+\] )"
                                          R"(setupLogFile\(\): 📝 Log file location: )"))
            .match(lines.first())
            .hasMatch())
        << lines.first().toStdString();
    // Access for the owner alone: read and write on the file, and also search on the folder.
    EXPECT_EQ(unixMode(path), 0600);
    EXPECT_EQ(unixMode(logsFolder()), 0700);
}

TEST(Logger, WritesDebugLinesOnlyWhileVerbose)
{
    Logger logger(logsFolder(), someDay, usEnglish);
    QLOG(logger, LogLevel::debug, "test()", QStringLiteral("hidden"));
    logger.setVerbose(true);
    QLOG(logger, LogLevel::debug, "test()", QStringLiteral("shown"));
    logger.setVerbose(false);
    QLOG(logger, LogLevel::debug, "test()", QStringLiteral("hidden again"));
    logger.flush();

    const QStringList lines = linesOf(logger.logFilePath());
    // The start-up line and "shown". Verbosity counts at the time of the call, so the first hidden
    // line does not turn up once it is switched on.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" [DEBUG] [LoggerTest.cpp:")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] test(): shown")));
}

TEST(Logger, KeepsLinesFromManyThreadsWholeAndInEachThreadsOrder)
{
    Logger logger(logsFolder(), someDay, usEnglish);
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 500;
    const QString padding(200, QLatin1Char('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it; logger and padding can be
        // references because the threads are joined before either goes away.
        threads.emplace_back([&logger, &padding, t] {
            for (int i = 0; i < linesPerThread; ++i) {
                QLOG(logger, LogLevel::info, "worker()", QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + padding);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    logger.flush();

    // Anchored at both ends and asking for exactly 200 x, so a line that is cut short or mixed
    // with another does not match.
    const QRegularExpression whole(QStringLiteral(R"(^\S+ \S+ \[INFO\] \[LoggerTest\.cpp:\d+\] worker\(\): )"
                                                  R"(thread (\d) line (\d+) x{200}$)"));
    QStringList lines = linesOf(logger.logFilePath());
    lines.removeFirst(); // the start-up line
    ASSERT_EQ(lines.size(), threadCount * linesPerThread);
    std::vector<int> next(threadCount, 0);
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = whole.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int thread = match.captured(1).toInt();
        // next holds the number expected next from each thread. Threads may interleave, but each
        // one's numbers must run from 0 without a gap or repeat; with 8 * 500 = 4000 lines in
        // total, none is lost.
        EXPECT_EQ(match.captured(2).toInt(), next[thread]++);
    }
}

TEST(Logger, StartsWithoutAFileWhenTheFolderCannotBeMade)
{
    // A plain file where the folder belongs: neither the folder nor the log file can be made
    // (a read-only folder would not stop root, who runs CI).
    QDir().mkpath(TestEnvironment::home() + QStringLiteral("/.quorbelle"));
    QFile blocker(logsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    testing::internal::CaptureStdout();
    Logger logger(logsFolder(), someDay, usEnglish);
    QLOG(logger, LogLevel::error, "test()", QStringLiteral("dropped"));
    logger.flush();
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(console, "📝 Log file location: " + logger.logFilePath().toStdString() + "\n");
    EXPECT_FALSE(QFile::exists(logger.logFilePath()));
    // Still empty: nothing was written into the file that stands in the folder's place.
    EXPECT_EQ(QFileInfo(logsFolder()).size(), 0);
}

TEST(Logger, SecondStartOnTheSameDayAppends)
{
    {
        // The inner scope destroys the first logger before the second opens the same file, as
        // between two runs. Nothing flushes it, so its line must be in the file once it is
        // destroyed.
        Logger first(logsFolder(), someDay, usEnglish);
        QLOG(first, LogLevel::info, "run()", QStringLiteral("first run"));
    }
    Logger second(logsFolder(), someDay, usEnglish);
    QLOG(second, LogLevel::info, "run()", QStringLiteral("second run"));
    second.flush();

    const QStringList lines = linesOf(second.logFilePath());
    // Two starts with a start-up line and a message each make 4; a file emptied at the second
    // start would hold 2.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("first run")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("setupLogFile()")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("second run")));
}
