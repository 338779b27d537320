/*
 * Checks that one process per runtime folder becomes primary, that a later one signals it to
 * reopen, and that leftovers of a dead process don't block a new start.
 */
#include "shell/SingleInstance.h"

#include "BackendTestBed.h"
#include "TestEnvironment.h"
#include "UnixMode.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(SingleInstanceTest, ALaterStartHandsReopenToTheFirst)
{
    const QString folder = TestEnvironment::home() + QStringLiteral("/runtime/quorbelle");
    SingleInstance first(folder);
    // The spy must listen before the second claim, which is what triggers the signal.
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    EXPECT_EQ(unixMode(folder), 0700);

    SingleInstance second(folder);
    EXPECT_EQ(second.claim(), SingleInstance::Role::secondary);
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return reopened.size() == 1; }));
}

TEST(SingleInstanceTest, ALockLeftByAGoneProcessIsTakenOver)
{
    const QString folder = TestEnvironment::home() + QStringLiteral("/runtime/quorbelle");
    // The temporary is destroyed at the end of this statement, so its own claim is gone before the
    // stale files are written.
    SingleInstance(folder).claim(); // makes the folder
    QFile lock(folder + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // QLockFile's own format: a process id that no longer runs, the application and the host.
    lock.write("999999\nquorbelle\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // An ordinary file now occupies the socket's name, so the restart has to cope with that too.
    QFile(folder + QStringLiteral("/instance.socket")).open(QIODevice::WriteOnly);

    SingleInstance restarted(folder);
    EXPECT_EQ(restarted.claim(), SingleInstance::Role::primary);
}
