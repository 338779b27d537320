#include "platform/linux/DeferredSound.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool multimediaIsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

} // namespace

TEST(DeferredSoundTest, TheMediaLibrariesLoadWithTheFirstSoundOnly)
{
    // The module lands at the top of the build folder, one above the tests.
    DeferredSound sound({QCoreApplication::applicationDirPath() + QStringLiteral("/..")});
    EXPECT_FALSE(multimediaIsLoaded());

    sound.play(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/click.wav"));
    sound.play(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/missing.wav"));
    QTest::qWait(100);

    EXPECT_TRUE(multimediaIsLoaded());
}
