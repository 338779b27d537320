/*
 * Drives the running application from outside with key presses, pointer clicks and screen grabs,
 * then checks what it shows, what it sends to the backend and what reaches another application's
 * window. A typical test registers backend answers, calls startSignedUp, starts a target window,
 * opens the popup by a shortcut and types a prompt. Settings have to be stored before
 * startSignedUp, because the application reads them at its start. The popup is recognised by its
 * process and its width of 400. Since the application runs in a process of its own, its effects
 * are polled for with a time limit.
 */
#include "AppKeyboardUser.h"
#include "AppTestBed.h"
#include "ContextTarget.h"
#include "EndlessAgentAnswer.h"
#include "MousepadTarget.h"
#include "ProcessTree.h"
#include "StandinBackend.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"
#include "X11TestWindows.h"

#include "core/UserDefaults.h"
#include "platform/x11/X11WindowSystem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>
#include <csignal>

using namespace std::chrono_literals;

// The chat popup in the built application, signed up, against a FakeBackend whose agent chat
// streams the lines a test gives it.
class HintPopupTest : public AppTestBed {
protected:
    // The settings the application reads at its start.
    static UserDefaults storedDefaults()
    {
        // GenericConfigLocation carries no application name, so the path does not depend on what
        // the test program itself is called. The object is returned by value, and a test sets its
        // key on it in the same statement, ahead of startSignedUp.
        return UserDefaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/Quorbelle/Quorbelle.conf"));
    }

    // The popup is up and has the keyboard.
    bool popupHasTheKeyboard()
    {
        // Polls for up to 10 seconds. The focus is compared by process, not by window, so the
        // popup's frame is asked for as well: another window of the application holding the focus
        // would not be enough while no popup is up.
        return QTest::qWaitFor(
            [&] {
                X11WindowSystem windows(X11Connection::shared());
                const std::optional<FocusedWindow> focused = windows.focusedWindow();
                return popupFrame() && focused && focused->application.processIdentifier == app.process().processId();
            },
            10000);
    }

    // Each entry becomes one event-stream line in a chunk of its own, so {"thinking":"hmm"} goes
    // out as data: {"thinking":"hmm"} with a line break. An entry must not contain a line break
    // itself, or the JSON would be split over two lines of the stream.
    void agentAnswers(const QList<QByteArray>& lines)
    {
        Response response;
        response.headers = {{"Content-Type", "text/event-stream"}, {"X-Request-ID", "req-42"}};
        for (const QByteArray& line : lines) {
            response.chunks << FakeBackend::Chunk{"data: " + line + "\n", 0ms};
        }
        backend.on("POST", "/api/v1/agent/chat", response);
    }

    // While a 10 MB answer streams in as fast as the loopback allows, Escape closes the popup at
    // once and ends the answer's request, and the next Alt+L is taken at once too.
    void escapeAndAltLDuringAHugeAnswer()
    {
        TypingTarget target;
        ASSERT_TRUE(target.start());
        // The size is 10 * 1024 * 1024 = 10485760 bytes, long enough that Escape can be pressed
        // while the answer is still coming in.
        backend.on("POST", "/api/v1/agent/chat", endlessAgentAnswer(10 * 1024 * 1024));
        qsizetype chunksSent = 0;
        QObject::connect(&backend, &FakeBackend::chunkSent, [&](qsizetype index) { chunksSent = index + 1; });

        press({QStringLiteral("Alt_L"), QStringLiteral("l")});
        ASSERT_TRUE(popupHasTheKeyboard());
        type(QStringLiteral("tell me everything"));
        press({QStringLiteral("Return")});
        // A megabyte on its way: the application is busy with the answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chunksSent >= 16; }, 10000));

        press({QStringLiteral("Escape")});
        // The window closing and the request ending are awaited separately, because a popup can
        // vanish while its download runs on in the background. Both are EXPECT checks, so the next
        // shortcut is still tried when one of them fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000)) << "the popup closed";
        EXPECT_TRUE(QTest::qWaitFor([&] { return backend.closedByClient().contains("/api/v1/agent/chat"); }, 5000))
            << "the answer's request ended";
        press({QStringLiteral("Alt_L"), QStringLiteral("l")});
        EXPECT_TRUE(popupHasTheKeyboard()) << "the next shortcut was taken";
    }

    // The user typing plain letters and spaces.
    void type(const QString& text)
    {
        // A letter serves as its own key name, while a space has to be called "space". Other
        // punctuation has names of its own in X, such as "comma", so a prompt containing it would
        // need another case here.
        for (const QChar c : text) {
            press({c == u' ' ? QStringLiteral("space") : QString(c)});
        }
    }

    // The popup: the application's window of the popup's first width (no size is stored yet).
    std::optional<QRect> popupFrame()
    {
        // A window list that cannot be read counts as an empty one and gives nullopt, the same
        // result as a closed popup.
        X11WindowSystem windows(X11Connection::shared());
        for (const WindowDescription& window : windows.onScreenWindows().value_or(QList<WindowDescription>())) {
            // The width tells the popup from the application's other windows. A test that stores
            // or causes another popup width would make this lookup miss it, and with it the
            // helpers that build on the frame.
            if (window.ownerProcessIdentifier == app.process().processId() && window.bounds &&
                window.bounds->width() == 400) {
                return window.bounds;
            }
        }
        return std::nullopt;
    }

    // Where another application's window is, as the window list shows it.
    static std::optional<QRect> targetBounds(quint64 windowId)
    {
        // Looks the window up by its number instead of its process, so a target with several
        // windows is still matched exactly. The result is also empty when the window is listed
        // without bounds.
        X11WindowSystem windows(X11Connection::shared());
        for (const WindowDescription& window : windows.onScreenWindows().value_or(QList<WindowDescription>())) {
            if (window.number == qint64(windowId)) {
                return window.bounds;
            }
        }
        return std::nullopt;
    }

    // Whether the popup's transcript, between its title row and its input, shows some text.
    bool transcriptShowsText()
    {
        const std::optional<QRect> frame = popupFrame();
        // Below a height of 200 the area computed next would be less than 40 rows high, too little
        // to judge, so such a popup counts as showing nothing yet.
        if (!frame || frame->height() < 200) {
            return false;
        }
        // The margins cut off 10 px at either side, 30 px at the top and 130 px at the bottom. A
        // popup of 400 by 300 at (200,170) gives the area 380 by 140 at (210,200).
        const QRect transcript(frame->x() + 10, frame->y() + 30, frame->width() - 20, frame->height() - 160);
        // Window 0 stands for the whole screen, so this reads what the user sees there, including
        // anything that lies over the popup.
        const QImage pixels =
            QGuiApplication::primaryScreen()
                ->grabWindow(0, transcript.x(), transcript.y(), transcript.width(), transcript.height())
                .toImage();
        int dark = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                // Lightness runs from 0 to 255, and a value below 100 counts as ink. This relies
                // on dark text on a light background; on a dark background an empty transcript
                // would count as text too.
                dark += pixels.pixelColor(x, y).lightness() < 100 ? 1 : 0;
            }
        }
        // More than 100 dark pixels are asked for, so that a few stray ones, from a thin line or a
        // cursor for instance, do not pass for words.
        return dark > 100;
    }

    // An answer whose markup names an endless device as its style sheet, a cell's background and an
    // image shows its words and copies them whole, and the application's memory stays where it was.
    void anAnswerNamingADeviceShowsItsWordsAndCopiesThem()
    {
        TypingTarget target;
        ASSERT_TRUE(target.start());
        // The adjacent literals join into one string, so this is a single stream line with one
        // JSON object. The markup quotes its attributes with single quotes because a double quote
        // would end the JSON string.
        agentAnswers({R"({"result":"<p>VORWORT</p><link rel='stylesheet' type='text/css' href='/dev/zero'>)"
                      R"(<table><tr><td background='/dev/zero'>ZELLE</td></tr></table><img src='/dev/zero'>)"
                      R"(<p>NACHWORT</p>"})"});
        // Measured before the popup opens, so what showing and copying the answer costs is held
        // against the idle application. The allowance is 400 * 1024 = 409600 KiB on top of that
        // value.
        const qint64 idleKiB = ProcessTree::residentKiB(app.process().processId());
        // Far below the gigabytes a read of the device takes.
        const qint64 boundKiB = idleKiB + 400 * 1024;

        press({QStringLiteral("Alt_L"), QStringLiteral("l")});
        ASSERT_TRUE(popupHasTheKeyboard());
        type(QStringLiteral("hello"));
        press({QStringLiteral("Return")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return transcriptShowsText(); }, 10000));
        // The words can appear before the style sheet or the images are dealt with. The pause
        // gives a read of the device time to show up in the memory figure taken next.
        QTest::qWait(2000);
        EXPECT_LT(ProcessTree::residentKiB(app.process().processId()), boundKiB) << "shown";

        const QRect frame = *popupFrame();
        // 60 px below the popup's top edge is inside the transcript, which starts 30 px down. The
        // click moves the focus out of the input, so that Control+C applies to the answer.
        pointer.click(QPoint(frame.center().x(), frame.y() + 60));
        // The page takes the focus in its own process, a moment after the click.
        QTest::qWait(300);
        press({QStringLiteral("Control_L"), QStringLiteral("c")});
        // Looks for the three words instead of comparing the whole text, because the page and the
        // plain text view share this check and may put different white space between paragraphs
        // and table cells. ZELLE comes from the cell whose background names the device.
        const auto copied = [] {
            const QString text = QGuiApplication::clipboard()->text();
            return text.contains(u"VORWORT") && text.contains(u"ZELLE") && text.contains(u"NACHWORT");
        };
        EXPECT_TRUE(QTest::qWaitFor(copied, 10000)) << QGuiApplication::clipboard()->text().toStdString();
        EXPECT_LT(ProcessTree::residentKiB(app.process().processId()), boundKiB) << "copied";
    }

    // Whether a web engine process runs under the application.
    bool webEngineRuns() { return !ProcessTree::webEngineProcessesOf(app.process().processId()).isEmpty(); }

    // The pointer refers into m_parts, which the next call replaces, so a result has to be used
    // before part is called again. A missing part gives nullptr, which is why the tests assert on
    // a part before reading its value.
    const FakeBackend::FormPart* part(const FakeBackend::Request& request, const QByteArray& name)
    {
        m_parts = request.formParts().value_or(QList<FakeBackend::FormPart>());
        for (const FakeBackend::FormPart& p : m_parts) {
            if (p.name == name) {
                return &p;
            }
        }
        return nullptr;
    }

    // A spell's cast button, found as the user finds it: on the line of the spell's name, the last
    // symbol drawn at the row's end, which takes the cast colour once the pointer is on it.
    std::optional<QPoint> castButtonOnTheRowOf(AppKeyboardUser& user, const QString& spell)
    {
        // The name's place is read from the screen, so this fails until the spell list has been
        // drawn. Callers can simply try again: a failed attempt changes nothing but the pointer's
        // position.
        const std::optional<QRect> name = user.screenRectOf(spell);
        const std::optional<QRect> popup = popupFrame();
        if (!name || !popup || name->right() >= popup->right()) {
            return std::nullopt;
        }
        const int y = name->center().y();
        // A strip one pixel high at the middle of the name, reaching from the name's right edge to
        // the popup's. Starting after the name keeps its letters from being taken for a symbol.
        const QImage line = QGuiApplication::primaryScreen()
                                ->grabWindow(0, name->right(), y, popup->right() - name->right(), 1)
                                .toImage();
        std::optional<QPoint> symbol;
        // Scans from the right, so the first pixel darker than 180 belongs to the last symbol of
        // the row. Two pixels further left lies within the symbol instead of on its edge: with the
        // name ending at 300 and a hit at x = 80, the point is 378.
        for (int x = line.width() - 1; x >= 0 && !symbol; --x) {
            if (line.pixelColor(x, 0).lightness() < 180) {
                symbol = QPoint(name->right() + x - 2, y);
            }
        }
        if (!symbol) {
            return std::nullopt;
        }
        // Hovering proves that the symbol found is the cast button, since the position alone could
        // belong to some other mark at the end of the row.
        pointer.moveTo(*symbol);
        const auto tinted = [&] {
            const QImage around =
                QGuiApplication::primaryScreen()->grabWindow(0, symbol->x() - 12, y - 6, 24, 12).toImage();
            for (int py = 0; py < around.height(); ++py) {
                for (int px = 0; px < around.width(); ++px) {
                    const QColor colour = around.pixelColor(px, py);
                    // Red and blue must both exceed green by more than 40, which means a purple
                    // tone. A pixel of (150,60,200) passes with 90 and 140, while a grey one gives
                    // 0 for both and fails.
                    if (colour.red() - colour.green() > 40 && colour.blue() - colour.green() > 40) {
                        return true;
                    }
                }
            }
            return false;
        };
        // The hover colour appears a moment after the pointer arrives, hence the wait. Without the
        // tint within 2 seconds the point is dropped, so that no caller clicks on an unconfirmed
        // symbol.
        return QTest::qWaitFor(tinted, 2000) ? symbol : std::nullopt;
    }

    X11TestPointer pointer;

private:
    // Holds the list that part last parsed, so that the pointer it returned stays valid after the
    // call.
    QList<FakeBackend::FormPart> m_parts;
};

TEST_F(HintPopupTest, AltLAndAltIAskTheAgentBesideThePointerWithTheTargetsWindowAndImage)
{
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    // Has to be checked before the first shortcut, as opening the popup may start the engine.
    EXPECT_FALSE(webEngineRuns()) << "no web engine before the first popup";
    agentAnswers({R"({"thinking":"hmm"})", R"({"result":"It is a test."})"});
    const struct {
        const char* keys;
        const char* mode;
    } cases[] = {{"l", "chat"}, {"i", "agentic"}};
    // Counts over both cases, because the requests of the first one are still listed in the
    // second. The waits are therefore for 1 and then 2 requests, and last() picks the one
    // belonging to the current case.
    qsizetype sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const QPoint at(200, 150);
        pointer.moveTo(at);
        press({QStringLiteral("Alt_L"), QString::fromLatin1(c.keys)});
        ASSERT_TRUE(popupHasTheKeyboard());
        const QRect frame = *popupFrame();
        // The popup opens 20 px below the pointer, so for (200,150) its corner is expected at
        // (200,170).
        EXPECT_EQ(frame.topLeft(), at + QPoint(0, 20));

        type(QStringLiteral("what is this"));
        press({QStringLiteral("Return")});
        ASSERT_TRUE(waitForRequestsUnder("/api/v1/agent/chat", ++sent));
        const FakeBackend::Request request = requestsUnder("/api/v1/agent/chat").last();
        ASSERT_NE(part(request, "mode"), nullptr);
        EXPECT_EQ(part(request, "mode")->value, QByteArray(c.mode));
        EXPECT_EQ(part(request, "message")->value, QByteArray("what is this"));
        ASSERT_NE(part(request, "window_info"), nullptr);
        // Every member describes the window the popup serves, none the popup in front of it.
        const QJsonObject info = QJsonDocument::fromJson(part(request, "window_info")->value).object();
        // The expected names are looked up from the target's process, independently of what the
        // application sent. Had it described the window with the focus at sending time, its own
        // popup would appear here.
        const RunningApplication served = X11TestWindows::application(target.processIdentifier());
        ASSERT_TRUE(served.localizedName);
        EXPECT_EQ(info.value(QStringLiteral("appName")).toString(), *served.localizedName);
        EXPECT_EQ(info.value(QStringLiteral("windowOwner")).toString(), *served.localizedName);
        EXPECT_EQ(info.value(QStringLiteral("bundleIdentifier")).toString(),
                  served.bundleIdentifier.value_or(QString()));
        EXPECT_EQ(info.value(QStringLiteral("windowTitle")).toString(), QStringLiteral("Typing target"));
        const QJsonObject bounds = info.value(QStringLiteral("windowBounds")).toObject();
        // A missing member reads as 0, so incomplete bounds give a rectangle that differs from the
        // real one. An empty targetBounds does not equal any rectangle either, so a target that is
        // not found fails the comparison as well.
        const QRect described(bounds.value(QStringLiteral("X")).toInt(), bounds.value(QStringLiteral("Y")).toInt(),
                              bounds.value(QStringLiteral("Width")).toInt(),
                              bounds.value(QStringLiteral("Height")).toInt());
        EXPECT_EQ(described, targetBounds(target.windowId()));
        ASSERT_NE(part(request, "screenshot"), nullptr);
        // These are the first four bytes of a PNG file. The hex escape ends before the P, which is
        // not a hex digit.
        EXPECT_TRUE(part(request, "screenshot")->value.startsWith("\x89PNG"));
        EXPECT_TRUE(logs(QStringLiteral("✅ [AGENTIC COMPLETE]")));

        press({QStringLiteral("Escape")});
        // The popup must be gone before the next round, or popupHasTheKeyboard would be satisfied
        // by the old one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000));
    }
    EXPECT_TRUE(target.text().isEmpty()) << "nothing typed into the target";
}

// A quick Alt+L that the application reads only after the user has let go of Alt, or of both keys
// (it is stopped meanwhile, as a busy machine holds it): the popup shows, once.
TEST_F(HintPopupTest, AQuickAltLReadLateShowsThePopupOnce)
{
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    const struct {
        const char* name;
        bool keyUpBeforeRead;
    } cases[] = {{"Alt up before the read", false}, {"both up before the read", true}};
    const QString shown = QStringLiteral("showChat shortcut triggered");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log still holds the lines of the earlier case, so the check below compares the
        // growth and not the total.
        const qsizetype shownBefore = app.log().filter(shown).size();
        ::kill(pid_t(app.process().processId()), SIGSTOP);
        // While the application is stopped, the X server queues its key events. It meets them in
        // one go after SIGCONT, when the physical state of the keys is already different from what
        // the events tell.
        app.keys().hold(QStringLiteral("Alt_L"));
        app.keys().hold(QStringLiteral("l"));
        app.keys().letGo(QStringLiteral("Alt_L"));
        if (c.keyUpBeforeRead) {
            app.keys().letGo(QStringLiteral("l"));
        }
        ::kill(pid_t(app.process().processId()), SIGCONT);
        // In the first case the letter is still down during this pause, so the application reads
        // the shortcut with Alt up and the letter held. In the second case both keys have been up
        // since before it went on.
        QTest::qWait(300);
        app.keys().letGo(QStringLiteral("l"));
        ASSERT_TRUE(popupHasTheKeyboard());
        // A second showing would come a little after the first. Counting right away could miss it.
        QTest::qWait(500);
        EXPECT_EQ(app.log().filter(shown).size() - shownBefore, 1);

        press({QStringLiteral("Escape")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000));
    }
}

TEST_F(HintPopupTest, AHugeAnswerStreamingAsFastAsItCanHoldsUpNeitherEscapeNorTheNextShortcut)
{
    startSignedUp();
    escapeAndAltLDuringAHugeAnswer();
    // Proves that the page took part in this run. If the application had fallen back to plain
    // text, the timing checks could pass without the web engine having been under load.
    EXPECT_TRUE(logs(QStringLiteral("HTML host started")));
    EXPECT_TRUE(app.log().filter(QStringLiteral("HTML shows as text")).isEmpty()) << "the answer was shown formatted";
}

// The same with the answer shown as text: the web engine cannot start.
TEST_F(HintPopupTest, AHugeAnswerShownAsTextHoldsUpNeitherEscapeNorTheNextShortcut)
{
    // Qt WebEngine takes the path of its helper program from this variable. Pointing it at a file
    // that does not exist makes the engine fail to start, which forces the plain text view.
    startSignedUp({{QStringLiteral("QTWEBENGINEPROCESS_PATH"), QStringLiteral("/nonexistent/QtWebEngineProcess")}});
    escapeAndAltLDuringAHugeAnswer();
    EXPECT_TRUE(logs(QStringLiteral("HTML shows as text")));
}

TEST_F(HintPopupTest, AnAnswerNamingADeviceShowsItsWordsAndCopiesThemOnThePage)
{
    startSignedUp();
    anAnswerNamingADeviceShowsItsWordsAndCopiesThem();
}

TEST_F(HintPopupTest, AnAnswerNamingADeviceShowsItsWordsAndCopiesThemAsText)
{
    startSignedUp({{QStringLiteral("QTWEBENGINEPROCESS_PATH"), QStringLiteral("/nonexistent/QtWebEngineProcess")}});
    anAnswerNamingADeviceShowsItsWordsAndCopiesThem();
    // Confirms that the fallback was really in use, so that this run differs from the one on the
    // page.
    EXPECT_TRUE(logs(QStringLiteral("HTML shows as text")));
}

TEST_F(HintPopupTest, AltWWithoutPreviewTypesTheAnswerIntoTheTarget)
{
    // Without the preview the prompt goes to the paste endpoint instead of the agent chat, so the
    // answer is registered there and agentAnswers is not used.
    storedDefaults().setBool(QStringLiteral("enablePastePreview"), false);
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    Response response;
    response.headers = {{"Content-Type", "text/event-stream"}};
    response.chunks << FakeBackend::Chunk{"data: {\"text\":\"Fixed text\"}\n", 0ms};
    backend.on("POST", "/api/v1/predict/paste", response);

    press({QStringLiteral("Alt_L"), QStringLiteral("w")});
    ASSERT_TRUE(popupHasTheKeyboard());
    type(QStringLiteral("fix it"));
    press({QStringLiteral("Return")});

    ASSERT_TRUE(target.waitForText(QStringLiteral("Fixed text"))) << target.text().toStdString();
    // There is no wait here: by the time the text has arrived in the target, the popup must
    // already have given way.
    EXPECT_FALSE(popupFrame().has_value());
}

TEST_F(HintPopupTest, AltNWhileThePopupIsUpGivesItsClipboardStripTheNewSession)
{
    storedDefaults().setBool(QStringLiteral("HintPopupShowMagicClipboardUnsnappedKey"), true);
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    press({QStringLiteral("Alt_L"), QStringLiteral("l")});
    ASSERT_TRUE(popupHasTheKeyboard());
    const QString update = QStringLiteral("Updated context paths.");
    // Waits for the update that the opening itself causes. Were it still outstanding when the
    // count is taken, it would pass for the one the new session brings.
    ASSERT_FALSE(app.logOnceItHolds(update).filter(update).isEmpty()) << "the opening hands over the session's files";
    const qsizetype updates = app.log().filter(update).size();
    // Start-up has its own traffic under this path, so the test waits for one request more than
    // there were before the shortcut.
    const qsizetype sessions = requestsUnder("/api/v1/sessions").size();

    press({QStringLiteral("Alt_L"), QStringLiteral("n")});
    ASSERT_TRUE(waitForRequestsUnder("/api/v1/sessions", sessions + 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.log().filter(update).size() > updates; }, 5000));
    EXPECT_TRUE(popupFrame().has_value()) << "the popup stays up";
}

TEST_F(HintPopupTest, AltWWithPreviewAndReturnOnTheEmptyInputPastesTheAnswerIntoTheTarget)
{
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    // The stream carries two things: the paste text, which is meant for the target, and the
    // result, which is talk for the popup. The checks below expect the first one in the target.
    agentAnswers({R"({"paste":"Dear Anna, thanks!"})", R"({"result":"Here is a reply."})"});

    press({QStringLiteral("Alt_L"), QStringLiteral("w")});
    ASSERT_TRUE(popupHasTheKeyboard());
    type(QStringLiteral("reply to anna"));
    press({QStringLiteral("Return")});
    ASSERT_TRUE(waitForRequestsUnder("/api/v1/agent/chat", 1));
    ASSERT_TRUE(logs(QStringLiteral("✅ [AGENTIC COMPLETE]")));
    EXPECT_TRUE(target.text().isEmpty()) << "the answer waits in the popup";

    // The first Return sent the prompt and left the input empty. On an empty input the same key
    // means pasting the waiting answer.
    press({QStringLiteral("Return")});
    ASSERT_TRUE(target.waitForText(QStringLiteral("Dear Anna, thanks!"))) << target.text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000));
    EXPECT_TRUE(logs(QStringLiteral("Paste verification succeeded")));
}

// The answer's "Paste to App" button, reached by Shift+Tab from the input (back past the context
// row into the transcript, which starts at its last button), is pressed by Return and by Space.
TEST_F(HintPopupTest, PasteToAppInTheTranscriptIsPressedByReturnAndBySpace)
{
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    agentAnswers({R"({"paste":"Dear Anna, thanks!"})", R"({"result":"Here is a reply."})"});
    // Both the log and the target's text grow over the two rounds, so this number says how many
    // completions and pasted copies to expect so far.
    qsizetype answers = 0;
    for (const char* key : {"Return", "space"}) {
        SCOPED_TRACE(key);
        // After the first round the popup has just closed. The shortcut serves the window that has
        // the focus, so the target must have it back before Alt+W is pressed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return X11TestWindows::focusIsOn(target.windowId()); }, 5000));
        press({QStringLiteral("Alt_L"), QStringLiteral("w")});
        ASSERT_TRUE(popupHasTheKeyboard());
        type(QStringLiteral("reply to anna"));
        press({QStringLiteral("Return")});
        ++answers;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app.log().filter(QStringLiteral("✅ [AGENTIC COMPLETE]")).size() >= answers; }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return transcriptShowsText(); }, 15000)) << "the answer never shows";
        for (int back = 0; back < 3; ++back) {
            press({QStringLiteral("Shift_L"), QStringLiteral("Tab")});
            // Gives the focus time to arrive before the next step back, since three presses in a
            // row must make three moves.
            QTest::qWait(150);
        }
        AppKeyboardUser::saveScreen(QStringLiteral("keyboard-paste-to-app-") + QLatin1String(key));
        // Expects 0 copies in the first round and 1 in the second. This shows that moving the
        // focus onto the button does not press it.
        EXPECT_EQ(target.text().count(QStringLiteral("Dear Anna, thanks!")), answers - 1)
            << "nothing pasted before the press";
        press({QString::fromLatin1(key)});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return target.text().count(QStringLiteral("Dear Anna, thanks!")) == answers; }, 10000))
            << target.text().toStdString();
        // The popup stays up after its paste; Escape takes it away, and the keyboard goes back.
        if (popupFrame()) {
            // The paste gave the keyboard to the target. Escape pressed before the popup has it
            // again would go to the target and leave the popup up.
            ASSERT_TRUE(popupHasTheKeyboard());
            press({QStringLiteral("Escape")});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000));
        }
    }
}

// A GTK editor fetches the paste only after the chord has arrived.
TEST_F(HintPopupTest, ThePasteBackOfThePreviewReachesAGtkEditor)
{
    startSignedUp();
    MousepadTarget editor;
    ASSERT_TRUE(editor.start());
    // The text holds a character outside Latin-1, so a paste that loses Unicode on the way is
    // noticed. The same words stand in the stream line below and have to be changed together with
    // it.
    const QString answer = QStringLiteral("Liebe Anna, danke! 块");
    agentAnswers({R"({"paste":"Liebe Anna, danke! 块"})", R"({"result":"Here is a reply."})"});

    press({QStringLiteral("Alt_L"), QStringLiteral("w")});
    ASSERT_TRUE(popupHasTheKeyboard());
    type(QStringLiteral("reply to anna"));
    press({QStringLiteral("Return")});
    ASSERT_TRUE(logs(QStringLiteral("✅ [AGENTIC COMPLETE]")));
    press({QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000));

    // The whole text is compared, so a second paste or a changed character fails as well as a
    // missing one.
    EXPECT_EQ(editor.savedOnceItHolds(answer, app.keys()), answer);
}

TEST_F(HintPopupTest, TheStandinBackendsWriteAnswerPastesIntoTheTarget)
{
    StandinBackend standin(backend);
    backend.setRecording(true);
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());

    press({QStringLiteral("Alt_L"), QStringLiteral("w")});
    ASSERT_TRUE(popupHasTheKeyboard());
    type(QStringLiteral("thank anna"));
    press({QStringLiteral("Return")});
    ASSERT_TRUE(logs(QStringLiteral("✅ [AGENTIC COMPLETE]")));

    press({QStringLiteral("Return")});
    ASSERT_TRUE(target.waitForText(QStringLiteral("A draft from the stand-in backend for: thank anna")))
        << target.text().toStdString();
}

TEST_F(HintPopupTest, AStoredDockOpensThePopupDockedBesideTheNarrowedTargetUntilItCloses)
{
    storedDefaults().setBool(QStringLiteral("HintPopupControllerIsSnappedRight"), true);
    startSignedUp();
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("green"), QStringLiteral("--rect"),
                          QStringLiteral("100,120,1500,600")});
    ASSERT_TRUE(target.start());
    X11WindowSystem windows(X11Connection::shared());
    const quint64 window = windows.focusedWindowOf(X11TestWindows::application(target.processIdentifier())).value_or(0);
    ASSERT_TRUE(X11TestWindows::focusIsOn(window));
    // Kept as the reference for the end of the test, when closing the popup has to restore exactly
    // this frame.
    const WindowFrame before = windows.windowFrame(window).value_or(WindowFrame{});
    const QRect visible = windows.mainScreenVisibleFrame().value_or(QRect());

    press({QStringLiteral("Alt_L"), QStringLiteral("l")});
    ASSERT_TRUE(popupHasTheKeyboard());
    // The right edge of a QRect is left + width - 1, hence 399 for a width of 400. If the visible
    // area spans x from 0 to 1919, the popup covers 1520 to 1919 and the target must end at 1519.
    // Its content reaches 1599 at first, so it has to give up space.
    const QRect docked(visible.right() - 399, visible.top(), 400, visible.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return popupFrame() == docked; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return windows.windowFrame(window) && windows.windowFrame(window)->rect.right() == docked.left() - 1; },
        5000));

    press({QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.windowFrame(window) == before; }, 5000));
}

TEST_F(HintPopupTest, AltReturnQueuesTheAnswerForTheServedWindowAndAltShiftVPastesItThere)
{
    // Registered before the start, because the session is created while the application starts up.
    // Its content path is the one expected later among the selected context paths.
    backend.on("POST", "/api/v1/sessions",
               Response::json(200, R"({"session_id":"s-1","created_at":"2025-03-01T14:05:09Z",)"
                                   R"("screenshot_count":1,"content_paths":["captures/first.png"]})"));
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());
    Response response;
    response.headers = {{"Content-Type", "text/event-stream"}};
    response.chunks << FakeBackend::Chunk{"data: {\"mode\":\"async_paste\",\"text_paste\":\"Queued reply\"}\n", 100ms};
    backend.on("POST", "/api/v1/predict/paste", response);

    press({QStringLiteral("Alt_L"), QStringLiteral("l")});
    ASSERT_TRUE(popupHasTheKeyboard());
    type(QStringLiteral("make it shorter"));
    press({QStringLiteral("Alt_L"), QStringLiteral("Return")});

    EXPECT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000)) << "the popup closes";
    ASSERT_TRUE(waitForRequestsUnder("/api/v1/predict/paste", 1));
    const FakeBackend::Request request = requestsUnder("/api/v1/predict/paste").first();
    ASSERT_NE(part(request, "mode"), nullptr);
    EXPECT_EQ(part(request, "mode")->value, QByteArray("async_paste"));
    ASSERT_NE(part(request, "hint"), nullptr);
    // The hint part is itself a JSON object, and the typed words are its member of the same name.
    EXPECT_EQ(QJsonDocument::fromJson(part(request, "hint")->value).object().value(QStringLiteral("hint")).toString(),
              QStringLiteral("make it shorter"));
    ASSERT_NE(part(request, "selected_context_paths_json"), nullptr);
    EXPECT_EQ(part(request, "selected_context_paths_json")->value, QByteArray(R"(["captures/first.png"])"));
    EXPECT_TRUE(requestsUnder("/api/v1/agent/chat").isEmpty()) << "no agent chat besides";

    // The answer waits in the floating list, which showed its row from the start; the target got
    // nothing yet.
    ASSERT_TRUE(logs(QStringLiteral("✨ Enriched paste completed successfully")));
    EXPECT_FALSE(app.log().filter(QStringLiteral("✨ New paste list popup shown.")).isEmpty());
    EXPECT_TRUE(target.text().isEmpty()) << target.text().toStdString();
    // Still one request after the answer is in: the paste below must come from the queue and not
    // from asking the backend again.
    EXPECT_EQ(requestsUnder("/api/v1/predict/paste").size(), 1);

    ASSERT_TRUE(X11TestWindows::focusIsOn(target.windowId())) << "the closing popup hands the keyboard back";
    press({QStringLiteral("Alt_L"), QStringLiteral("Shift_L"), QStringLiteral("v")});
    EXPECT_TRUE(target.waitForText(QStringLiteral("Queued reply"))) << target.text().toStdString();
}

TEST_F(HintPopupTest, ASpellCastFromThePopupsListTypesItsAnswerIntoTheWindowInFront)
{
    storedDefaults().setBool(QStringLiteral("HintPopupShowSpellsUnsnappedKey"), true);
    // Two spells are offered, so the cast has to hit the row of the chosen name, and a request
    // naming the other one would be noticed.
    backend.on("GET", "/api/v1/spells/",
               Response::json(200, R"([{"name":"Polite","is_active":true,"updated_at":"2025-03-01T09:00:00Z"},)"
                                   R"({"name":"Formal","is_active":true,"updated_at":"2025-02-01T09:00:00Z"}])"));
    Response response;
    response.headers = {{"Content-Type", "text/event-stream"}};
    response.chunks << FakeBackend::Chunk{"data: {\"text\":\"Kind regards\"}\n", 0ms};
    backend.on("POST", "/api/v1/predict/paste", response);
    startSignedUp();
    TypingTarget target;
    ASSERT_TRUE(target.start());

    press({QStringLiteral("Alt_L"), QStringLiteral("l")});
    ASSERT_TRUE(popupHasTheKeyboard());
    AppKeyboardUser user(app);
    std::optional<QPoint> cast;
    // Each attempt repeats the whole search, because the list arrives from the backend and is
    // drawn some time after the popup opens. The point found last stays in cast for the click.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (cast = castButtonOnTheRowOf(user, QStringLiteral("Formal"))).has_value(); }, 10000));
    pointer.click(*cast);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !popupFrame().has_value(); }, 5000)) << "the popup closes";
    ASSERT_TRUE(waitForRequestsUnder("/api/v1/predict/paste", 1));
    const FakeBackend::Request request = requestsUnder("/api/v1/predict/paste").first();
    ASSERT_NE(part(request, "hint"), nullptr);
    // The entire object is compared, so the request must name the spell and carry no typed hint
    // beside it.
    EXPECT_EQ(QJsonDocument::fromJson(part(request, "hint")->value).object(),
              (QJsonObject{{QStringLiteral("sticky_hint"), QStringLiteral("Formal")}}));
    EXPECT_EQ(part(request, "mode")->value, QByteArray("basic"));
    EXPECT_TRUE(target.waitForText(QStringLiteral("Kind regards"))) << target.text().toStdString();
}
