/*
 * Checks that the multimedia library enters the process with the first sound played, not when the
 * player is constructed, and that finished sounds are released. The first test goes through the
 * deferring wrapper; the second loads the module itself to count the objects its player holds.
 */
#include "platform/linux/DeferredSound.h"
#include "core/DeferredModule.h"
#include "platform/linux/MultimediaSoundModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Linux lists each mapped library by path in this file, so the name appears once the library is
// loaded.
bool multimediaIsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

// The module lands at the top of the build folder, one above the tests.
QString moduleFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/..");
}

} // namespace

TEST(DeferredSoundTest, TheMediaLibrariesLoadWithTheFirstSoundOnly)
{
    // The check after this needs a process in which nothing has loaded the library yet.
    DeferredSound sound({moduleFolder()});
    EXPECT_FALSE(multimediaIsLoaded());

    sound.play(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/click.wav"));
    sound.play(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/missing.wav"));
    QTest::qWait(100);

    EXPECT_TRUE(multimediaIsLoaded());
}

// Where no sound server runs (as here), an effect says it plays and never that it stopped.
TEST(DeferredSoundTest, EverySoundIsLetGoOnceItCannotBePlayingAnyMore)
{
    DeferredModule module(QStringLiteral(MULTIMEDIA_SOUND_MODULE_FILE), MAKE_SOUND_SYMBOL, QStringLiteral("sound"),
                          QStringLiteral("sounds stay silent"), {moduleFolder()});
    const auto make = module.entryPoint<MakeSoundFunction>();
    ASSERT_NE(make, nullptr);
    const std::unique_ptr<Sound> sound(make());
    // The cast gives access to the child objects, which stand for the sounds still held.
    const auto* playing = dynamic_cast<QObject*>(sound.get());
    ASSERT_NE(playing, nullptr);

    for (int click = 0; click < 3; ++click) {
        sound->play(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/click.wav"));
    }
    sound->play(QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR "/missing.wav"));
    // Three clicks and the missing file make four: a sound that cannot load is held at first too.
    EXPECT_EQ(playing->children().size(), 4);

    EXPECT_TRUE(QTest::qWaitFor([&] { return playing->children().isEmpty(); }, 8000))
        << playing->children().size() << " sounds are still held";
}
