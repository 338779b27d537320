#include "AccessibilityBus.h"
#include "BrowserField.h"
#include "BusyCores.h"
#include "CapturedLog.h"
#include "ClipboardOwner.h"
#include "MousepadTarget.h"
#include "QtPrinters.h"
#include "TypingTarget.h"
#include "WritableApplication.h"
#include "X11TestKeys.h"
#include "XtermCat.h"
#include "paste/KeystrokeOutput.h"
#include "paste/PasteboardOutput.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

const QMap<QString, QByteArray> kUsersContents{{"text/plain", "USER-CLIP-Ω"}};

// One part of a streamed answer: typed text, or text to paste.
struct Part {
    bool pasted;
    QString text;
};

// Typed text and pastes in turn, as a streamed answer gives them, into real applications: each
// part must land in the order it was sent, and the user's clipboard come back.
class PasteOrderDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.start());
        ASSERT_TRUE(owner.copy(kUsersContents));
    }

    // What an answer's parts do: text is typed, a paste is pasted; nothing more goes once an
    // output reports that its window is gone.
    bool send(const QList<Part>& parts)
    {
        const std::optional<FocusedWindow> target = windows.focusedWindow();
        if (!target) {
            return false;
        }
        // As the paste's shortcut does on its key-down, ahead of the answer's first part.
        output.prepareSnapshot();
        const auto prepared = qScopeGuard([&] { output.dropPreparedSnapshot(); });
        if (!waitUntil(textInsertionsAreFollowed)) {
            return false;
        }
        const KeyGuard inFront = [&] {
            const auto focused = windows.focusedWindow();
            return focused && focused->id == target->id;
        };
        for (const Part& part : parts) {
            const bool reached = part.pasted
                                     ? QCoro::waitFor(output.pasteText(part.text, target->id))
                                     : QCoro::waitFor(typing.simulateKeyPress(part.text, false, inFront, target->id));
            if (!reached) {
                return false;
            }
        }
        return true;
    }

    bool usersContentsAreBack()
    {
        return waitUntil([&] {
            const auto formats = owner.read();
            return formats && formats->value("text/plain") == kUsersContents["text/plain"];
        });
    }

    CapturedLog log;
    ClipboardOwner owner;
    X11TestKeys keys;
    X11Pasteboard pasteboard;
    X11Keyboard keyboard;
    X11WindowSystem windows{X11Connection::shared()};
    X11Accessibility accessibility;
    PasteboardOutput output{pasteboard, keyboard, windows, log.logger(), &accessibility};
    KeystrokeOutput typing{keyboard, log.logger(), &windows, &accessibility};
};

const QList<Part> kAnswer{{false, "Zweite Zeile "},
                          {true, "[PASTED ŽLUŤOUČKÝ 块]"},
                          {false, " Mitte "},
                          {true, "[NOCH EINMAL Ω]"},
                          {false, " Ende."}};
const QString kAnswerText = "Zweite Zeile [PASTED ŽLUŤOUČKÝ 块] Mitte [NOCH EINMAL Ω] Ende.";

struct LandingRow {
    const char* name;
    bool busy;
};

class PasteLandsBeforeTheNextKeyTest : public PasteOrderDesktopTest, public ::testing::WithParamInterface<LandingRow> {
protected:
    // The answer into an application the desktop tests write into, read back from its document.
    void landsIn(const QString& name)
    {
        const std::unique_ptr<WritableApplication> application = WritableApplication::named(name);
        ASSERT_TRUE(application->start());
        QTest::qWait(1000);
        std::optional<BusyCores> load;
        if (GetParam().busy) {
            load.emplace();
        }
        ASSERT_TRUE(send(kAnswer));
        EXPECT_EQ(application->textOnceItHolds(kAnswerText, keys), kAnswerText) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(usersContentsAreBack());
    }
};

std::string rowName(const ::testing::TestParamInfo<LandingRow>& row)
{
    return row.param.name;
}

const auto kLoads = ::testing::Values(LandingRow{"Quiet", false}, LandingRow{"EveryCoreBusy", true});

} // namespace

// GTK 4 inserts a paste once its own asynchronous read of the clipboard ends, after the fetch.
TEST_P(PasteLandsBeforeTheNextKeyTest, InGnomeTextEditor)
{
    MousepadTarget editor(MousepadTarget::Editor::gnomeTextEditor);
    ASSERT_TRUE(editor.start());
    // Its window is in front before it has loaded the file, which puts the cursor back at the start.
    QTest::qWait(2000);
    std::optional<BusyCores> load;
    if (GetParam().busy) {
        load.emplace();
    }
    ASSERT_TRUE(send(kAnswer));
    EXPECT_EQ(editor.savedOnceItHolds(kAnswerText, keys), kAnswerText);
    EXPECT_TRUE(usersContentsAreBack());
}

// A terminal shows a paste once the program in it has taken it in.
TEST_P(PasteLandsBeforeTheNextKeyTest, InXfce4Terminal)
{
    XtermCat terminal(XtermCat::Terminal::xfce4Terminal);
    ASSERT_TRUE(terminal.start());
    QTest::qWait(1000);
    std::optional<BusyCores> load;
    if (GetParam().busy) {
        load.emplace();
    }
    ASSERT_TRUE(send(kAnswer + QList<Part>{{false, "\n"}}));
    EXPECT_TRUE(terminal.waitForWritten((kAnswerText + "\n").toUtf8())) << terminal.written().toStdString();
    EXPECT_TRUE(usersContentsAreBack());
}

// A Qt editor inserts a paste while it handles the key that asked for it.
TEST_P(PasteLandsBeforeTheNextKeyTest, InFeatherPad)
{
    landsIn(QStringLiteral("featherpad"));
}

// A browser page gets the paste from its browser process, which reads the clipboard on its own.
TEST_P(PasteLandsBeforeTheNextKeyTest, InAChromiumTextArea)
{
    landsIn(QStringLiteral("chromium-textarea"));
}

TEST_P(PasteLandsBeforeTheNextKeyTest, InAChromiumEditableBlock)
{
    landsIn(QStringLiteral("chromium-contenteditable"));
}

// A word processor converts what it fetched before it inserts it.
TEST_P(PasteLandsBeforeTheNextKeyTest, InWriter)
{
    landsIn(QStringLiteral("writer"));
}

INSTANTIATE_TEST_SUITE_P(Loads, PasteLandsBeforeTheNextKeyTest, kLoads, rowName);

namespace {

// Holds every request for the clipboard before the toolkit answers it, as a busy machine does
// with each round trip.
class SlowClipboardAnswers : public QAbstractNativeEventFilter {
public:
    explicit SlowClipboardAnswers(std::chrono::milliseconds hold)
        : m_hold(hold)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SlowClipboardAnswers() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        if ((static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            QThread::msleep(m_hold.count());
        }
        return false;
    }

private:
    std::chrono::milliseconds m_hold;
};

} // namespace

// Chromium asks for the clipboard's formats a few dozen times per paste, each a round trip through
// us: on a busy machine its paste takes a second or more. It drops a paste when the clipboard
// changes meanwhile, so the answer's next write and the restore wait until it has done reading,
// and where it reports its insertions, the next key waits for the paste's as long as it reads.
TEST_F(PasteOrderDesktopTest, AChromiumPasteThatTakesLongToReadIsWaitedFor)
{
    struct Case {
        const char* page;
        bool accessible;
        // Per ask: the accessible page's paste then takes longer than the wait for the report of
        // its insertion.
        std::chrono::milliseconds hold;
    };
    for (const Case c : {Case{"accessible", true, 150ms}, Case{"hidden", false, 60ms}}) {
        SCOPED_TRACE(c.page);
        BrowserField application(BrowserField::Field::contentEditable, QString(), c.accessible);
        ASSERT_TRUE(application.start());
        QTest::qWait(1000);
        {
            const SlowClipboardAnswers slow(c.hold);
            ASSERT_TRUE(send(kAnswer));
        }
        EXPECT_EQ(application.textOnceItHolds(kAnswerText, keys), kAnswerText) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(usersContentsAreBack());
    }
}

// xfce4-terminal asks before it pastes a line break ("Potentially Unsafe Paste"): its dialog takes
// the focus, and the next key would answer it. The paste stops there and the user's clipboard
// comes back.
TEST_F(PasteOrderDesktopTest, ADialogTheTargetOpensStopsThePaste)
{
    XtermCat terminal(XtermCat::Terminal::xfce4Terminal);
    ASSERT_TRUE(terminal.start());
    QTest::qWait(1000);
    const std::optional<FocusedWindow> terminalWindow = windows.focusedWindow();
    ASSERT_TRUE(terminalWindow);

    EXPECT_FALSE(send({{false, "eins "}, {true, "zwei\ndrei\n"}, {false, " vier\n"}}));

    EXPECT_TRUE(usersContentsAreBack());
    const std::optional<FocusedWindow> front = windows.focusedWindow();
    ASSERT_TRUE(front);
    EXPECT_NE(front->id, terminalWindow->id);
    EXPECT_EQ(front->application.processIdentifier, terminalWindow->application.processIdentifier)
        << "the terminal's own dialog is in front, unanswered";
    QTest::qWait(300);
    EXPECT_EQ(terminal.written(), QByteArray()) << "nothing reached the program";
}

// An idle tray must not be woken by every key the user types anywhere: the applications are asked
// for their text insertions only from a paste's shortcut on until the paste ends, and while output
// runs.
TEST_F(PasteOrderDesktopTest, InsertionsAreFollowedOnlyWhileAPasteRuns)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    // A read connects to the accessibility bus, as the first capture does.
    accessibility.applicationElement(target.processIdentifier())->attributeNames();
    QTest::qWait(500);
    EXPECT_FALSE(textInsertionsAreFollowed()) << "idle";

    output.prepareSnapshot();
    EXPECT_TRUE(waitUntil(textInsertionsAreFollowed)) << "from the shortcut's key-down";
    output.dropPreparedSnapshot();
    EXPECT_TRUE(waitUntil([] { return !textInsertionsAreFollowed(); })) << "once the paste ended";

    ASSERT_TRUE(send({{false, "eins "}, {true, "zwei"}, {false, "\n"}}));
    EXPECT_TRUE(target.waitForText("eins zwei\n")) << target.text().toStdString();
    EXPECT_TRUE(waitUntil([] { return !textInsertionsAreFollowed(); })) << "after the answer";
}
