#include "paste/PasteboardOutput.h"

#include "capture/SyntheticCopy.h"

#include "CapturedLog.h"
#include "DeclaredPictures.h"
#include "TestImages.h"
#include "UnwrittenPipe.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWindowSystem.h"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const PasteboardSnapshot kUsersContents{{{"text/plain", "user text"}, {"text/html", "<i>user text</i>"}}};

class PasteboardOutputTest : public ::testing::Test {
protected:
    PasteboardOutputTest() { pasteboard.copyFromOtherApplication(kUsersContents); }

    void waitForRestore() { QCoro::waitFor(QCoro::sleepFor(PasteboardOutput::kTextRestoreDelay + 50ms)); }

    CapturedLog log;
    FakePasteboard pasteboard;
    FakeKeyboard keyboard;
    FakeWindowSystem windowSystem;
    PasteboardOutput output{pasteboard, keyboard, windowSystem, log.logger()};
};

} // namespace

TEST_F(PasteboardOutputTest, TextIsPastedThenTheUsersFormatsComeBack)
{
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("a <b>bold</b> word")));
    // Fields and terminals that take only plain text get the text a reader of the HTML sees.
    EXPECT_EQ(pasteboard.content.formats, (QList<std::pair<QString, QByteArray>>{{"text/html", "a <b>bold</b> word"},
                                                                                 {"text/plain", "a bold word"}}));
    EXPECT_EQ(keyboard.events, QStringList({"begin", "down Control+V", "up Control+V", "end"}));
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_FALSE(output.isRestorePending());

    ASSERT_TRUE(QCoro::waitFor(output.pasteText("1 < 2")));
    EXPECT_EQ(pasteboard.content.formats, (QList<std::pair<QString, QByteArray>>{{"text/plain", "1 < 2"}}));
}

// Markup whose element never closes would hide the rest from the application pasted into (its
// rich text and its plain text alike): it goes as the text it is.
TEST_F(PasteboardOutputTest, TextAfterAnElementLeftOpenIsPastedWhole)
{
    for (const char* element : {"style", "script", "title", "textarea"}) {
        const QByteArray text = QByteArray("Im Kopf steht <") + element + "> fuer diesen Zweck. <b>REST</b>";
        ASSERT_TRUE(QCoro::waitFor(output.pasteText(QString::fromUtf8(text))));
        EXPECT_EQ(pasteboard.content.formats, (QList<std::pair<QString, QByteArray>>{{"text/plain", text}})) << element;
    }
}

TEST_F(PasteboardOutputTest, TerminalsGetControlShiftV)
{
    RunningApplication terminal;
    terminal.bundleIdentifier = QStringLiteral("org.gnome.Terminal");
    windowSystem.frontmost = terminal;
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("ls")));
    EXPECT_TRUE(keyboard.events.contains("down Control+Shift+V"));
}

// xterm and rxvt-unicode bind nothing to Control+Shift+V and hand it to the program running in
// them as Control+V.
TEST_F(PasteboardOutputTest, TerminalsWithoutAPasteChordGetTheTextTypedAndNoImage)
{
    RunningApplication terminal;
    terminal.bundleIdentifier = QStringLiteral("debian-xterm");
    windowSystem.frontmost = terminal;
    pasteboard.writes = 0;

    ASSERT_TRUE(QCoro::waitFor(output.pasteText("ls\t-a")));
    EXPECT_EQ(keyboard.events, QStringList({"begin", "down l", "up l", "down s", "up s", "down Tab", "up Tab", "down -",
                                            "up -", "down a", "up a", "end"}));
    EXPECT_FALSE(QCoro::waitFor(output.pasteImage(pngBase64(2, 2))));
    EXPECT_EQ(keyboard.events.filter("V").size(), 0);
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_EQ(log.linesContaining("[ERROR]")
                  .filter("❌ The front application takes no paste key and an image cannot be typed; nothing pasted")
                  .size(),
              1);
}

// A terminal that gets pasted text typed shows what a reader of the markup sees, as a paste of
// the same text would have (the plain text written beside the HTML).
TEST_F(PasteboardOutputTest, MarkupTypedIntoATerminalIsItsReadableText)
{
    RunningApplication terminal;
    terminal.bundleIdentifier = QStringLiteral("rxvt-unicode");
    windowSystem.frontmost = terminal;
    struct Case {
        QString pasted;
        QString typed;
    };
    const Case cases[] = {
        {"<b>Fett</b> und <i>kursiv</i>", "Fett und kursiv"},
        {"<ul><li>eins</li><li>zwei</li></ul>", "eins\nzwei"},
        {"a &amp; b<br>c", "a & b\nc"},
        // Not markup: typed as it stands.
        {"1 < 2 > 0", "1 < 2 > 0"},
    };
    for (const Case& c : cases) {
        keyboard.events.clear();
        ASSERT_TRUE(QCoro::waitFor(output.pasteText(c.pasted))) << c.pasted.toStdString();
        QString typed;
        for (const QString& event : keyboard.events.filter(QRegularExpression("^down "))) {
            const QString key = event.mid(5);
            typed += key == "Shift+Return" ? QStringLiteral("\n") : key;
        }
        EXPECT_EQ(typed, c.typed) << c.pasted.toStdString();
    }
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
}

TEST_F(PasteboardOutputTest, TwoQuickPastesGiveBackTheUsersContents)
{
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("first")));
    ASSERT_TRUE(QCoro::waitFor(output.pasteImage(pngBase64(4, 3))));
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("third")));
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
}

TEST_F(PasteboardOutputTest, ACopyMadeBeforeTheRestoreStays)
{
    const PasteboardSnapshot copiedLater{{{"text/plain", "copied later"}}};
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("generated")));
    pasteboard.copyFromOtherApplication(copiedLater);
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, copiedLater.formats);

    // The next paste starts a new burst from what the user copied.
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("again")));
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, copiedLater.formats);
}

// Reading the selection or probing a spreadsheet right after a paste copies from the front
// application and puts back what it found before; that must be the user's contents, not ours.
TEST_F(PasteboardOutputTest, ASyntheticCopyWhileTheRestoreIsDueGivesTheUserTheirContentsBack)
{
    const PasteboardSnapshot selection{{{"text/plain", "selected words"}}};
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("generated")));

    // The front application answers the copy chord with its selection.
    QTimer::singleShot(50ms, [&] { pasteboard.copyFromOtherApplication(selection); });
    SyntheticCopy copy(keyboard, pasteboard);
    const SyntheticCopy::Outcome outcome = QCoro::waitFor(copy.copy(KeyAction::named(Qt::Key_C, Qt::ControlModifier)));
    EXPECT_EQ(outcome.text, QStringLiteral("selected words"));

    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_FALSE(output.isRestorePending());
}

TEST_F(PasteboardOutputTest, ACopyBetweenTwoPastesIsWhatComesBack)
{
    const PasteboardSnapshot copiedBetween{{{"text/plain", "copied between"}}};
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("first")));
    pasteboard.copyFromOtherApplication(copiedBetween);
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("second")));
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, copiedBetween.formats);
}

TEST_F(PasteboardOutputTest, AnEmptyPasteboardIsEmptyAgainAfterwards)
{
    pasteboard.copyFromOtherApplication({});
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("generated")));
    waitForRestore();
    EXPECT_TRUE(pasteboard.content.isEmpty());
}

TEST_F(PasteboardOutputTest, ImagesThatDoNotDecodeFailAndLeaveThePasteboardAlone)
{
    const QString valid = pngBase64(2, 2);
    const QString withLineBreak = valid.left(8) + u'\n' + valid.mid(8);
    const QString notAnImage = QString::fromLatin1(QByteArray("just text").toBase64());
    for (const QString& image : {withLineBreak, notAnImage, QStringLiteral("***")}) {
        EXPECT_FALSE(QCoro::waitFor(output.pasteImage(image)));
    }
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_EQ(log.linesContaining("❌ Failed to decode base64 image string. Base64 length: ").size(), 2);
    EXPECT_EQ(log.linesContaining("❌ Failed to create NSImage from data. Data size: 9").size(), 1);
}

// A pasted picture is a raster picture within the bound, or nothing is pasted: a drawing (whose
// image names a pipe, which would hold the paste for ever) is not read, and a header declaring
// more pixels than the bound gives no picture, however few bytes follow it.
TEST_F(PasteboardOutputTest, OnlyRasterPicturesWithinTheBoundArePasted)
{
    UnwrittenPipe pipe;
    const struct {
        const char* name;
        QByteArray bytes;
        // The reason logged; none when it is pasted.
        const char* refusal;
    } rows[] = {
        {"an SVG naming a pipe", drawingShowing(pipe.path()).toUtf8(),
         "❌ Refused the image: its bytes are no PNG, JPEG, GIF, WebP or BMP picture"},
        {"a JPEG declaring 5700x5700", cutJpeg(5700, 5700),
         "❌ Refused the image: its jpeg header declares 5700x5700 pixels, more than 16000000"},
        {"a 64x64 PNG", pngBytes(64, 64), nullptr},
    };
    const QString notMade = QStringLiteral("❌ Failed to create NSImage from data. Data size: ");
    for (const auto& row : rows) {
        pasteboard.writes = 0;
        const qsizetype notMadeBefore = log.linesContaining(notMade).size();
        bool pasted = false;
        EXPECT_TRUE(pipe.endsInTime([&] {
            pasted = QCoro::waitFor(output.pasteImage(QString::fromLatin1(row.bytes.toBase64())));
        })) << row.name;
        EXPECT_EQ(pasted, !row.refusal) << row.name;
        if (row.refusal) {
            EXPECT_EQ(pasteboard.writes, 0) << row.name;
            EXPECT_EQ(log.linesContaining(row.refusal).size(), 1) << row.name;
            EXPECT_EQ(log.linesContaining(notMade).size(), notMadeBefore + 1) << row.name;
        } else {
            EXPECT_EQ(QImage::fromData(pasteboard.data("image/png"), "png").size(), QSize(64, 64));
        }
        waitForRestore();
    }
}

TEST_F(PasteboardOutputTest, ARefusedWriteFailsAndGivesBackAnEarlierWriteOfTheBurst)
{
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("first")));
    pasteboard.refuseWrites = true;
    keyboard.events.clear();
    EXPECT_FALSE(QCoro::waitFor(output.pasteText("second")));
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_FALSE(output.isRestorePending());
    EXPECT_EQ(log.linesContaining("[ERROR]").filter("❌ Failed to write text to pasteboard").size(), 1);
}

TEST_F(PasteboardOutputTest, WithoutAWayToPressThePasteChordThePasteFailsAndTheUserKeepsTheirContents)
{
    keyboard.available = false;
    EXPECT_FALSE(QCoro::waitFor(output.pasteText("generated")));
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_FALSE(output.isRestorePending());
    EXPECT_EQ(log.linesContaining("❌ Failed to create event source for paste command").size(), 1);
}

TEST_F(PasteboardOutputTest, PastedContentIsNeverLogged)
{
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("secret-password-123")));
    waitForRestore();
    EXPECT_TRUE(log.linesContaining("secret-password-123").isEmpty());
    EXPECT_TRUE(log.linesContaining("user text").isEmpty());
    EXPECT_EQ(log.linesContaining("📝 Attempting to paste text: 19 characters").size(), 1);
    EXPECT_EQ(log.linesContaining("✅ Original pasteboard contents restored").size(), 1);
}

// A GTK application fetches the pasteboard only after the chord and inserts it after every key
// that came meanwhile: the paste returns, and so lets the next key go, only once it was fetched.
TEST_F(PasteboardOutputTest, APasteReturnsOnlyOnceItsWriteWasFetched)
{
    pasteboard.lastWriteRead = false;
    QByteArray contentWhenFetched;
    QTimer::singleShot(100ms, [&] {
        contentWhenFetched = pasteboard.data("text/plain");
        pasteboard.lastWriteRead = true;
    });
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("first")));
    EXPECT_TRUE(pasteboard.lastWriteRead) << "returned before the application fetched the paste";
    EXPECT_EQ(contentWhenFetched, "first");
    EXPECT_TRUE(output.isRestorePending()) << "the restore comes after the fetch";

    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);

    // Not fetched within the limit: the paste fails and says so, and the write stays for as long
    // as a late fetch may still come, or that fetch would paste the user's contents.
    output.setFetchLimit(100ms);
    pasteboard.lastWriteRead = false;
    EXPECT_FALSE(QCoro::waitFor(output.pasteText("second")));
    EXPECT_EQ(log.linesContaining("[ERROR]").filter("did not fetch the pasteboard within 100 ms").size(), 1);
    waitForRestore();
    waitForRestore();
    EXPECT_EQ(pasteboard.data("text/plain"), "second");
    EXPECT_TRUE(output.isRestorePending());
    pasteboard.lastWriteRead = true;
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_FALSE(output.isRestorePending());
}

// The application behind the paste key reads the pasteboard when the chord's key goes up.
TEST_F(PasteboardOutputTest, APasteAskedForDuringAnotherPastesChordWaitsForIt)
{
    pasteboard.lastWriteRead = false;
    QStringList read;
    keyboard.onEvent = [&](const QString& event) {
        if (event == QStringLiteral("up Control+V")) {
            read << QString::fromUtf8(pasteboard.data("text/plain"));
            pasteboard.lastWriteRead = true;
        }
    };
    auto first = output.pasteText("first");
    auto second = output.pasteImage(pngBase64(2, 2));
    auto third = output.pasteText("third");
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_TRUE(QCoro::waitFor(std::move(second)));
    EXPECT_TRUE(QCoro::waitFor(std::move(third)));
    EXPECT_EQ(read, QStringList({"first", "", "third"}));
    EXPECT_EQ(keyboard.events.count("begin"), 3);
    EXPECT_EQ(pasteboard.snapshots, 1) << "one burst";
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
}

TEST_F(PasteboardOutputTest, APasteWhoseOutputGoesAwayStopsWithoutTouchingIt)
{
    struct Case {
        const char* what;
        bool chordPosted; // the first paste waits for its write to be fetched, else for its chord
    };
    for (const Case c : {Case{"waiting for a chord", false}, Case{"waiting for an unread write", true}}) {
        SCOPED_TRACE(c.what);
        pasteboard.lastWriteRead = false;
        keyboard.events.clear();
        auto doomed = std::make_unique<PasteboardOutput>(pasteboard, keyboard, windowSystem, log.logger());
        doomed->setFetchLimit(300ms);
        auto first = doomed->pasteText("first");
        auto second = doomed->pasteText("second");
        while (c.chordPosted && !keyboard.events.contains("up Control+V")) {
            QCoro::waitFor(QCoro::sleepFor(5ms));
        }
        doomed.reset();
        EXPECT_FALSE(QCoro::waitFor(std::move(second)));
        EXPECT_FALSE(QCoro::waitFor(std::move(first)));
        EXPECT_EQ(pasteboard.data("text/plain"), "first");
        EXPECT_EQ(pasteboard.userSnapshot().formats, pasteboard.content.formats) << "no restore left pending";
    }
}

TEST_F(PasteboardOutputTest, ContentsThatCouldNotBeReadWholeAreNeverRestored)
{
    pasteboard.ownerStopsAnswering = true;
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("pasted")));
    waitForRestore();
    EXPECT_FALSE(output.isRestorePending());
    EXPECT_EQ(pasteboard.data("text/plain"), "pasted") << "neither emptied nor half restored";
    EXPECT_EQ(log.linesContaining("[WARNING]").size(), 2);
}

// An application that sees the pasteboard change while it still reads a paste drops that paste,
// or pastes what came instead: the user's contents.
TEST_F(PasteboardOutputTest, NeitherTheNextPasteNorTheRestoreChangesThePasteboardWhileItIsRead)
{
    windowSystem.focused = FocusedWindow{7, QStringLiteral("Draft"), RunningApplication{}};
    pasteboard.beingRead = true;
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("first")));
    auto second = output.pasteText("second");
    waitForRestore();
    EXPECT_EQ(pasteboard.data("text/plain"), "first");
    pasteboard.beingRead = false;
    EXPECT_TRUE(QCoro::waitFor(std::move(second)));
    EXPECT_EQ(pasteboard.data("text/plain"), "second");

    pasteboard.beingRead = true;
    waitForRestore();
    waitForRestore();
    EXPECT_EQ(pasteboard.data("text/plain"), "second");
    EXPECT_TRUE(output.isRestorePending());
    pasteboard.beingRead = false;
    waitForRestore();
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
}

TEST_F(PasteboardOutputTest, AChordMeantForOneWindowIsNotPostedIntoAnother)
{
    windowSystem.focused = FocusedWindow{7, QStringLiteral("Draft"), RunningApplication{}};
    ASSERT_TRUE(QCoro::waitFor(output.pasteText("for window 7", quint64(7))));
    EXPECT_TRUE(keyboard.events.contains("down Control+V"));
    waitForRestore();

    keyboard.events.clear();
    windowSystem.focused->id = 8;
    EXPECT_FALSE(QCoro::waitFor(output.pasteText("for window 7", quint64(7))));
    EXPECT_FALSE(QCoro::waitFor(output.pasteImage(pngBase64(4, 3), quint64(7))));
    EXPECT_FALSE(keyboard.events.contains("down Control+V"));
    // Nothing of ours is left on the pasteboard.
    EXPECT_EQ(pasteboard.content.formats, kUsersContents.formats);
    EXPECT_FALSE(output.isRestorePending());
}
