#include "BusyCores.h"
#include "CapturedLog.h"
#include "ClipboardOwner.h"
#include "QtPrinters.h"
#include "TestImages.h"
#include "TypingTarget.h"
#include "fakes/FakeWindowSystem.h"
#include "paste/PasteboardOutput.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Pasteboard.h"

#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QMap<QString, QByteArray> kOwnersFormats{{"text/plain", "owner's text"}, {"text/html", "<b>owner's</b> text"}};

class PasteDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.start());
        ASSERT_TRUE(owner.copy(kOwnersFormats));
        ASSERT_TRUE(target.start());
    }

    bool paste(QCoro::Task<bool> task) { return QCoro::waitFor(std::move(task)); }
    void waitForRestore()
    {
        ASSERT_TRUE(waitUntil([&] { return !output.isRestorePending(); }));
    }

    // The owner's formats as another application reads them now.
    bool ownersFormatsAreBack()
    {
        const auto formats = owner.read();
        return formats && formats->value("text/plain") == kOwnersFormats["text/plain"] &&
               formats->value("text/html") == kOwnersFormats["text/html"];
    }

    CapturedLog log;
    ClipboardOwner owner;
    TypingTarget target;
    X11Pasteboard pasteboard;
    X11Keyboard keyboard;
    FakeWindowSystem windowSystem;
    PasteboardOutput output{pasteboard, keyboard, windowSystem, log.logger()};
};

} // namespace

TEST_F(PasteDesktopTest, TextArrivesAndTheOwnersFormatsComeBack)
{
    ASSERT_TRUE(paste(output.pasteText("plain text, 5 < 6")));
    EXPECT_TRUE(target.waitForText("plain text, 5 < 6")) << target.text().toStdString();
    waitForRestore();
    EXPECT_TRUE(waitUntil([&] { return ownersFormatsAreBack(); }));
}

TEST_F(PasteDesktopTest, HtmlArrivesAsRichText)
{
    ASSERT_TRUE(paste(output.pasteText("some <b>bold</b> words")));
    EXPECT_TRUE(target.waitForText("some bold words")) << target.text().toStdString();
    EXPECT_TRUE(target.state().value("html").toString().contains("font-weight:700"));
    waitForRestore();
    EXPECT_TRUE(waitUntil([&] { return ownersFormatsAreBack(); }));
}

// A field that takes only plain text, as a terminal, asks for nothing but the plain text.
TEST_F(PasteDesktopTest, HtmlArrivesAsItsTextInAPlainTextField)
{
    TypingTarget plain;
    ASSERT_TRUE(plain.start(TypingTarget::Field::plainText));
    ASSERT_TRUE(paste(output.pasteText("some <b>bold</b> words")));
    EXPECT_TRUE(plain.waitForText("some bold words")) << plain.text().toStdString();
    waitForRestore();
    EXPECT_TRUE(waitUntil([&] { return ownersFormatsAreBack(); }));
}

// An answer that names an element without closing it arrives whole, in a rich text field and a
// plain one.
TEST_F(PasteDesktopTest, TextAfterAnElementLeftOpenArrivesWhole)
{
    const auto answer = [](const char* element) {
        return QStringLiteral("Im Kopf steht <%1> fuer diesen Zweck.\nREST ").arg(QLatin1String(element));
    };
    QString received;
    for (const char* element : {"style", "script", "title", "textarea"}) {
        received += answer(element);
        ASSERT_TRUE(paste(output.pasteText(answer(element))));
        EXPECT_TRUE(target.waitForText(received)) << element << ": " << target.text().toStdString();
        waitForRestore();
    }
    TypingTarget plain;
    ASSERT_TRUE(plain.start(TypingTarget::Field::plainText));
    ASSERT_TRUE(paste(output.pasteText(answer("style"))));
    EXPECT_TRUE(plain.waitForText(answer("style"))) << plain.text().toStdString();
}

TEST_F(PasteDesktopTest, ImageArrivesAndTheOwnersFormatsComeBack)
{
    ASSERT_TRUE(paste(output.pasteImage(pngBase64(40, 30))));
    EXPECT_TRUE(target.waitFor([](const QJsonObject& state) {
        return state.value("images").toArray() == QJsonArray({"40x30"});
    })) << target.state().value("images").toArray().size();
    waitForRestore();
    EXPECT_TRUE(waitUntil([&] { return ownersFormatsAreBack(); }));
}

TEST_F(PasteDesktopTest, TwoQuickPastesLeaveTheOriginal)
{
    ASSERT_TRUE(paste(output.pasteText("one ")));
    ASSERT_TRUE(paste(output.pasteText("two")));
    EXPECT_TRUE(target.waitForText("one two")) << target.text().toStdString();
    waitForRestore();
    EXPECT_TRUE(waitUntil([&] { return ownersFormatsAreBack(); }));
}

TEST_F(PasteDesktopTest, ACopyDuringTheRestoreDelayIsNotOverwritten)
{
    ASSERT_TRUE(paste(output.pasteText("generated")));
    ASSERT_TRUE(target.waitForText("generated")) << target.text().toStdString();
    ASSERT_TRUE(output.isRestorePending());
    ASSERT_TRUE(owner.copy({{"text/plain", "copied meanwhile"}}));
    waitForRestore();
    const auto formats = owner.read();
    ASSERT_TRUE(formats);
    EXPECT_EQ(formats->value("text/plain"), "copied meanwhile");
}

// An application that fetches the paste late, as one does on a busy machine: the paste waits for
// that fetch however long it takes, up to the limit. One that fetches later still fails the paste,
// and the user's contents come back only after its fetch: before, the fetch would paste them.
TEST_F(PasteDesktopTest, ALateFetchGetsThePasteNeverTheUsersContents)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds fetchDelay;
        bool busy;
        bool pasted;
    };
    for (const Case& c :
         {Case{"a second and a half late", 1500ms, false, true},
          Case{"late while every core is busy", 1500ms, true, true}, Case{"after the limit", 3000ms, false, false}}) {
        SCOPED_TRACE(c.name);
        TypingTarget late;
        late.fetchPastesAfter(c.fetchDelay);
        ASSERT_TRUE(late.start());
        std::optional<BusyCores> load;
        if (c.busy) {
            load.emplace();
            ASSERT_TRUE(load->isRunning());
        }
        output.setFetchLimit(2000ms);
        EXPECT_EQ(paste(output.pasteText("generated")), c.pasted);
        EXPECT_TRUE(late.waitForText("generated")) << late.text().toStdString();
        waitForRestore();
        EXPECT_TRUE(waitUntil([&] { return ownersFormatsAreBack(); }));
        QTest::qWait(200);
        EXPECT_EQ(late.text(), "generated") << "the user's contents were pasted";
    }
}

// Megabytes of text from an owner that takes its time, as a word processor holding a long
// selection: read in the background from the shortcut on and in pieces, they come back whole.
TEST_F(PasteDesktopTest, LargeContentsOfASlowOwnerComeBackWhole)
{
    QByteArray large;
    for (int line = 0; large.size() < (3 << 20); ++line) {
        large += "Zeile " + QByteArray::number(line) + " des Dokuments, lang genug für viele Megabyte.\n";
    }
    const QMap<QString, QByteArray> slowFormats{{"text/plain", large}, {"text/html", "<p>" + large + "</p>"}};
    ASSERT_TRUE(owner.copyStalling(slowFormats, 700ms));
    output.prepareSnapshot();
    ASSERT_TRUE(paste(output.pasteText("generated")));
    EXPECT_TRUE(target.waitForText("generated")) << target.text().toStdString();
    waitForRestore();
    EXPECT_TRUE(log.linesContaining("will not be restored").isEmpty());
    std::optional<QMap<QString, QByteArray>> formats;
    EXPECT_TRUE(waitUntil([&] {
        formats = owner.read();
        return formats && formats->value("text/plain") == slowFormats["text/plain"];
    }));
    ASSERT_TRUE(formats);
    EXPECT_EQ(formats->value("text/html"), slowFormats["text/html"]);
}
