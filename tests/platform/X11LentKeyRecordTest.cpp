/*
 * Plays runs that noted the keys they had lent and then ended, and checks what a later start gives
 * back. A record belongs to a display and a process id; note() keeps it in the folder, and
 * giveBackWhatEndedRunsLeft() passes the keys of ended runs on that display to a callback. A child
 * that has already exited stands for a killed run, the test's own process for one still running.
 */
#include "platform/x11/X11LentKeyRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process that has ended, as a run that was killed leaves one.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so its pid is not even a zombie's when the record is looked
    // at.
    return child;
}

const X11LentKeyRecord::LentKeys kLent{{93, {0x1004e01, 0x1004e02}}, {120, {0x6c6, 0x6e6}}};

QList<X11LentKeyRecord::LentKeys> givenBackOn(const QString& folder, const QString& display)
{
    QList<X11LentKeyRecord::LentKeys> givenBack;
    X11LentKeyRecord::giveBackWhatEndedRunsLeft(folder, display,
                                                [&](const X11LentKeyRecord::LentKeys& lent) { givenBack << lent; });
    return givenBack;
}

} // namespace

TEST(X11LentKeyRecord, AStartGivesBackWhatRunsThatEndedOnItsDisplayLeftLent)
{
    QTemporaryDir folder;
    const pid_t ended = endedProcess();
    X11LentKeyRecord killed(folder.path(), QStringLiteral(":1"), ended, 0);
    killed.note({{97, {0x1004e03}}});
    // A note replaces the one before it: keycode 97 must not be among what is given back.
    killed.note(kLent);
    X11LentKeyRecord running(folder.path(), QStringLiteral(":1"), ::getpid(), 0);
    running.note({{97, {0x1004e03}}});
    // ":10" begins with ":1", so comparing displays by prefix would wrongly give this one back
    // too.
    X11LentKeyRecord otherDisplay(folder.path(), QStringLiteral(":10"), ended, 1);
    otherDisplay.note({{97, {0x1004e04}}});
    X11LentKeyRecord returned(folder.path(), QStringLiteral(":1"), ended, 2);
    returned.note({{97, {0x1004e05}}});
    // An empty note says that nothing is lent any more, so this ended run has nothing to give
    // back.
    returned.note({});

    EXPECT_EQ(givenBackOn(folder.path(), QStringLiteral(":1")), QList{kLent});
    EXPECT_EQ(givenBackOn(folder.path(), QStringLiteral(":1")), QList<X11LentKeyRecord::LentKeys>())
        << "given back once";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2) << "the running one's and the other display's";
}

TEST(X11LentKeyRecord, ALineThatNamesNoKeyIsLeftOutAndTheOthersRead)
{
    QTemporaryDir folder;
    X11LentKeyRecord killed(folder.path(), QStringLiteral(":1"), endedProcess(), 0);
    killed.note(kLent);
    const QStringList records = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(records.size(), 1);
    QFile file(folder.filePath(records.first()));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // In turn: a keycode above X's limit of 255, a keycode without a symbol, a word for a keycode,
    // a symbol that is not hexadecimal, and control bytes. They follow the good lines in the same
    // file, which must still be read.
    file.write("300 0x1004e06\n97\nkey 0x61\n98 0xzz\n\x01\x02\n");
    file.close();

    EXPECT_EQ(givenBackOn(folder.path(), QStringLiteral(":1")), QList{kLent});
}
