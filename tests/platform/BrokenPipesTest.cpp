#include "platform/linux/BrokenPipes.h"

#include <QProcess>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(BrokenPipesTest, AWriteNobodyReadsFailsAndTheProcessGoesOn)
{
    BrokenPipes::survive();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);

    errno = 0;
    EXPECT_EQ(::write(ends[1], "line\n", 5), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
}

TEST(BrokenPipesTest, AProgramStartedAfterwardsStillEndsOnABrokenPipe)
{
    BrokenPipes::survive();
    // `yes` writes until its pipe breaks; the signal ends it with 128 + 13, an ignored signal
    // leaves it a write error and 1.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("(yes; echo $? >&2) | head -n 1 >/dev/null")});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.readAllStandardError().trimmed(), "141");
}
