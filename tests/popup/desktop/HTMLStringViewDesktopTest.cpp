#include "CapturedLog.h"
#include "ClipboardOwner.h"
#include "FakeBackend.h"
#include "MousepadTarget.h"
#include "PageProbe.h"
#include "ProcessTree.h"
#include "QtPrinters.h"
#include "RecordingXdgOpen.h"
#include "TestEnvironment.h"
#include "TestImages.h"
#include "TimeSlice.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"
#include "fakes/FakeWorkspace.h"
#include "platform/Workspace.h"
#include "popup/TranscriptHtml.h"
#include "ui/HTMLStringView.h"
#include "ui/HtmlEngineLifetime.h"
#include "ui/HtmlHostProcess.h"
#include "ui/HtmlTextFallback.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

class HTMLStringViewDesktopTest : public ::testing::Test {
protected:
    // A view in a window of its own, 400 by 200, with or without a paste handler.
    HTMLStringView& show(const QString& html, bool withPasteHandler = true)
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        HTMLStringView::AgentPasteHandler paste;
        if (withPasteHandler) {
            paste = [this](int turnIndex) { pastedTurns.append(turnIndex); };
        }
        m_view = new HTMLStringView(html, *opener, log.logger(), paste,
                                    [this](const QString& text) { selections.append(text); });
        layout->addWidget(m_view);
        m_window->resize(400, 200);
        m_window->show();
        m_probe = std::make_unique<PageProbe>(m_view);
        return *m_view;
    }
    // The same, between two text fields that come before and after it in the Tab order, in the
    // active window.
    HTMLStringView& showBetweenFields(const QString& html)
    {
        HTMLStringView& view = show(html);
        auto* layout = static_cast<QVBoxLayout*>(m_window->layout());
        before = new QLineEdit;
        after = new QLineEdit;
        layout->insertWidget(0, before);
        layout->addWidget(after);
        QWidget::setTabOrder(before, view.contentWidget());
        QWidget::setTabOrder(view.contentWidget(), after);
        m_window->activateWindow();
        waitUntil([&] { return m_window->isActiveWindow(); });
        return view;
    }
    // The user's own keys, through the display: each held in turn, then let go of backwards.
    static void press(const QStringList& keyNames)
    {
        X11TestKeys keys;
        for (const QString& key : keyNames) {
            keys.hold(key);
        }
        for (auto key = keyNames.crbegin(); key != keyNames.crend(); ++key) {
            keys.letGo(*key);
        }
    }
    PageProbe& page() { return *m_probe; }
    QWidget& window() { return *m_window; }
    // The page as it is now, after the view made a new one.
    PageProbe& newPage()
    {
        m_probe = std::make_unique<PageProbe>(m_view);
        return *m_probe;
    }
    void settle() { QCoro::waitFor(QCoro::sleepFor(400ms)); }

    CapturedLog log;
    FakeWorkspace workspace;
    // What the views open links with.
    Workspace* opener = &workspace;
    QList<int> pastedTurns;
    QStringList selections;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;

private:
    std::unique_ptr<QWidget> m_window;
    HTMLStringView* m_view = nullptr;
    std::unique_ptr<PageProbe> m_probe;
};

TEST_F(HTMLStringViewDesktopTest, ContentReachesThePageUnchanged)
{
    const QString text = QStringLiteral("tick ` back \\ quote ' \" line\nnext ${x} sep\u2028para\u2029tab\tend");
    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">start</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    view.setContent(QStringLiteral("<pre id=\"t\">") + text + QStringLiteral("</pre>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('t') !== null")));
    EXPECT_EQ(page().evaluate(QStringLiteral("document.getElementById('t').textContent")).toString(), text);
}

// Answers are read as prose: the page's own font and size, not a typewriter's, with their line
// breaks; an emoji sequence is one picture, as wide as the mage alone.
TEST_F(HTMLStringViewDesktopTest, APlainAnswerHasThePagesFontItsLineBreaksAndWholeEmoji)
{
    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">start</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    view.setContent(QStringLiteral("<pre id=\"a\">one\ntwo</pre><pre id=\"b\">one</pre>"
                                   "<span id=\"mage\">\U0001F9D9</span><br><span id=\"man-mage\">"
                                   "\U0001F9D9\u200D\u2642\uFE0F</span>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('man-mage') !== null")));
    const auto style = [&](const char* element, const char* property) {
        return page()
            .evaluate(QStringLiteral("getComputedStyle(%1)['%2']").arg(QLatin1String(element), QLatin1String(property)))
            .toString();
    };
    EXPECT_EQ(style("document.getElementById('a')", "fontFamily"), style("document.body", "fontFamily"));
    EXPECT_EQ(style("document.getElementById('a')", "fontSize"), style("document.body", "fontSize"));
    const auto height = [&](const char* id) {
        return page()
            .evaluate(QStringLiteral("document.getElementById('%1').offsetHeight").arg(QLatin1String(id)))
            .toInt();
    };
    EXPECT_GT(height("a"), height("b")) << "two lines";
    const auto width = [&](const char* id) {
        return page()
            .evaluate(
                QStringLiteral("document.getElementById('%1').getBoundingClientRect().width").arg(QLatin1String(id)))
            .toDouble();
    };
    EXPECT_GT(width("mage"), 0);
    EXPECT_EQ(width("man-mage"), width("mage"));
}

TEST_F(HTMLStringViewDesktopTest, OnlyTheNewestContentWaitsForThePage)
{
    HTMLStringView& view = show(QStringLiteral("first"));
    view.setContent(QStringLiteral("second"));
    view.setContent(QStringLiteral("<b>third</b>"));
    EXPECT_EQ(view.pendingPayload(), QStringLiteral("<b>third</b>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('content').textContent === 'third'")));
    EXPECT_EQ(view.pendingPayload(), std::nullopt);
}

TEST_F(HTMLStringViewDesktopTest, RemoteResourcesTurnTheContentIntoText)
{
    HTMLStringView& view = show(QStringLiteral("<IMG SRC='HTTPS://example.com/x.png'> see https://example.com/y"));
    EXPECT_TRUE(view.makePayload().startsWith(QStringLiteral("&lt;IMG")));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('a.custom-link') !== null")));
    EXPECT_EQ(page().evaluate(QStringLiteral("document.querySelectorAll('img').length")).toInt(), 0);

    view.setContent(QStringLiteral("<img id=\"i\" src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAf"
                                   "FcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\">"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('i') !== null && "
                                              "document.getElementById('i').complete")));
    EXPECT_EQ(page().evaluate(QStringLiteral("document.getElementById('i').naturalWidth")).toInt(), 1);
}

// Content from the backend or another application may try anything; none of it may run, load,
// navigate or reach the application.
TEST_F(HTMLStringViewDesktopTest, HostileContentRunsLoadsAndNavigatesNothing)
{
    FakeBackend outside;
    ASSERT_TRUE(outside.listen());
    const QString origin = outside.rootURL().toString();
    const QString hostile = QStringLiteral("<p id=\"p\">text</p>"
                                           "<img src=x onerror=\"document.title='onerror'\">"
                                           "<svg onload=\"document.title='svg'\"><circle r=\"4\"/></svg>"
                                           "<script>document.title='script'</script>"
                                           "<a id=\"js\" href=\"javascript:document.title='js'\">js</a>"
                                           "<embed src=\"%1/embed\"><object data=\"%1/object\"></object>"
                                           "<video poster=\"%1/poster\"></video>"
                                           "<div style=\"width:9px;height:9px;background-image:url(%1/css)\"></div>"
                                           "<form action=\"%1/form\"><button id=\"submit\">go</button></form>"
                                           "<meta http-equiv=\"refresh\" content=\"0;url=%1/refresh\">"
                                           "<div class=\"agent-paste-suggestion-content\">"
                                           "<button id=\"forged\" data-turn-index=\"0\">Paste to App</button></div>")
                                .arg(origin);
    show(hostile);
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    const QVariant url = page().evaluate(QStringLiteral("location.href"));
    for (const char* id : {"js", "submit", "forged"}) {
        page().evaluate(QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(id)));
    }
    settle();

    EXPECT_EQ(page().evaluate(QStringLiteral("document.title")).toString(), QString());
    EXPECT_EQ(page().evaluate(QStringLiteral("location.href")), url);
    EXPECT_TRUE(outside.requests().isEmpty());
    EXPECT_TRUE(pastedTurns.isEmpty());
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
    EXPECT_TRUE(log.linesContaining(QStringLiteral("unexpected JS message")).isEmpty());
}

TEST_F(HTMLStringViewDesktopTest, LinksOpenInTheBrowserAndOtherAddressesAreDropped)
{
    show(QStringLiteral("<pre>see <a class=\"custom-link\" href=\"#\" data-url=\"https://example.com/a?b=1&amp;c=2\">"
                        "site</a> or <a id=\"raw\" target=\"_blank\" href=\"http://example.org/raw\">raw</a> "
                        "<a id=\"file\" href=\"file:///etc/passwd\">file</a></pre>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('file') !== null")));
    // The user's own click, through the display.
    X11TestPointer().click(page().screenCentreOf(QStringLiteral("a.custom-link")));
    ASSERT_TRUE(waitUntil([&] { return workspace.openedUrls.size() == 1; }));
    EXPECT_EQ(workspace.openedUrls.at(0), QUrl(QStringLiteral("https://example.com/a?b=1&c=2")));

    page().evaluate(
        QStringLiteral("document.getElementById('file').click(); document.getElementById('raw').click(); true"));
    ASSERT_TRUE(waitUntil([&] { return workspace.openedUrls.size() == 2; }));
    EXPECT_EQ(workspace.openedUrls.at(1), QUrl(QStringLiteral("http://example.org/raw")));
    EXPECT_EQ(log.linesContaining(QStringLiteral("Link not opened")).size(), 1);
    EXPECT_TRUE(page().waitFor(QStringLiteral("document.getElementById('file') !== null")));
}

// A mail link in an answer reaches the desktop's opener with its addresses and the message's
// fields, never with a field that would make the mail client attach a local file, nor with one
// spelled into its address that a client decoding the address first would find.
TEST_F(HTMLStringViewDesktopTest, AMailLinkReachesTheOpenerWithoutItsAttachments)
{
    RecordingXdgOpen xdgOpen(TestEnvironment::home() + QStringLiteral("/xdg-open-mail"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", xdgOpen.path().toUtf8());
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    opener = &Workspace::shared();
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("mail"))};
    state.turns[0].response = QStringLiteral(
        "<p>Write to <a data-probe=\"spelled\" href=\"mailto:y@example.com%3Fattach=/etc/passwd\">y</a> "
        "or <a data-probe=\"fields\" href=\"mailto:x@example.com?attach=file:///etc/passwd&amp;body=hi&amp;"
        "attachment=/etc/shadow&amp;subject=Hello&amp;cc=c@example.com&amp;bcc=b@example.com\">"
        "x</a></p>");
    show(combinedHistoryHtml(state));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('[data-probe=fields]') !== null")));

    X11TestPointer().click(page().screenCentreOf(QStringLiteral("[data-probe=spelled]")));
    ASSERT_TRUE(waitUntil([&] { return !log.linesContaining(QStringLiteral("Link not opened")).isEmpty(); }));
    X11TestPointer().click(page().screenCentreOf(QStringLiteral("[data-probe=fields]")));
    ASSERT_TRUE(waitUntil([&] { return !xdgOpen.arguments().isEmpty(); }));
    EXPECT_EQ(
        xdgOpen.arguments(),
        QStringList{QStringLiteral("mailto:x@example.com?body=hi&subject=Hello&cc=c@example.com&bcc=b@example.com")});
}

TEST_F(HTMLStringViewDesktopTest, PasteButtonsNameTheirTurnOnlyWhenThereIsAPasteHandler)
{
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("q0")), ChatTurn::begun(QStringLiteral("q1"))};
    state.turns[1].response = QStringLiteral("answer");
    state.turns[1].pastePreview = QStringLiteral("suggestion");
    const QString html = combinedHistoryHtml(state);

    show(html);
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('button') !== null")));
    X11TestPointer().click(page().screenCentreOf(QStringLiteral("button")));
    ASSERT_TRUE(waitUntil([&] { return !pastedTurns.isEmpty(); }));
    EXPECT_EQ(pastedTurns, QList<int>{1});

    show(html, false);
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('button') !== null")));
    page().evaluate(QStringLiteral("document.querySelector('button').click(); true"));
    settle();
    EXPECT_EQ(pastedTurns, QList<int>{1});
    EXPECT_TRUE(log.linesContaining(QStringLiteral("viewModel is nil")).isEmpty());
}

// An answer that closes the transcript's blocks to put a button of its own among the paste boxes,
// then a selection whose fixed layer and style sheet would lie over or hide the whole page: each
// stays inside its own box, a click on the answer's button pastes nothing and the real one works.
TEST_F(HTMLStringViewDesktopTest, MarkupOfAnAnswerCannotForgeOrCoverThePasteButton)
{
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("q0"))};
    state.turns[0].response =
        QStringLiteral("</div></div><div><button data-probe=\"forged\" data-turn-index=\"0\">Show more</button>");
    state.turns[0].pastePreview = QStringLiteral("suggestion");
    HTMLStringView& view = show(combinedHistoryHtml(state));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('[data-probe=forged]') !== null")));
    const auto clickOn = [&](const QString& selector) {
        page().evaluate(QStringLiteral("document.querySelector('%1').scrollIntoView(); true").arg(selector));
        const QPoint centre = page().screenCentreOf(selector);
        ASSERT_NE(centre, QPoint()) << selector.toStdString();
        X11TestPointer().click(centre);
    };

    clickOn(QStringLiteral("[data-probe=forged]"));
    settle();
    EXPECT_TRUE(pastedTurns.isEmpty());
    clickOn(QStringLiteral("button:not([data-probe])"));
    ASSERT_TRUE(waitUntil([&] { return pastedTurns.size() == 1; }));

    state.initialUserSelection =
        QStringLiteral("<p data-probe=\"picked\">picked</p><div style=\"position:fixed;left:0;top:0;width:100%;"
                       "height:100%;z-index:99;background:red\"></div><style>button { visibility: hidden; }</style>");
    view.setContent(combinedHistoryHtml(state));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('[data-probe=picked]') !== null")));
    clickOn(QStringLiteral("button:not([data-probe])"));
    ASSERT_TRUE(waitUntil([&] { return pastedTurns.size() == 2; }));
    EXPECT_EQ(pastedTurns, (QList<int>{0, 0}));
}

// An answer that copies the transcript's own paste box, its classes, ids and inline styles
// included, shows as plain markup: nothing in it looks like the box, its label or its button.
TEST_F(HTMLStringViewDesktopTest, MarkupOfAnAnswerCannotDressAsTheTranscriptsControls)
{
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("q0"))};
    state.turns[0].response = QStringLiteral(
        "<div class='content-wrapper' style=\"border: 1px solid #ccc; padding: 10px;\">"
        "<strong class='agent-suggestion-label'>Agent Suggestion (Paste):</strong>"
        "<div class='agent-paste-suggestion-content' id='content'>Sure.</div>"
        "<a data-probe=\"forged\" class=\"custom-link\" href=\"https://example.com/x\" style=\"margin-top: 8px; "
        "padding: 5px 10px; color: white; background-color: #007bff; border: none; border-radius: 3px;\">"
        "Paste to App</a></div> see https://example.com/y");
    state.turns[0].pastePreview = QStringLiteral("suggestion");
    show(combinedHistoryHtml(state));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('[data-probe=forged]') !== null")));

    EXPECT_EQ(page()
                  .evaluate(QStringLiteral("document.querySelectorAll('.sandboxed-markup [id], .sandboxed-markup "
                                           "[style], .sandboxed-markup [class]:not(a[data-url])').length"))
                  .toInt(),
              0);
    const auto computed = [&](const QString& selector, const char* property) {
        return page()
            .evaluate(QStringLiteral("getComputedStyle(document.querySelector('%1'))['%2']")
                          .arg(selector, QLatin1String(property)))
            .toString();
    };
    for (const char* property : {"backgroundColor", "color", "paddingLeft"}) {
        EXPECT_NE(computed(QStringLiteral("[data-probe=forged]"), property),
                  computed(QStringLiteral("button[data-turn-index]"), property))
            << property;
    }
    EXPECT_EQ(page().evaluate(QStringLiteral("document.querySelectorAll('.content-wrapper').length")).toInt(), 1);
    EXPECT_EQ(page().evaluate(QStringLiteral("document.querySelectorAll('.agent-suggestion-label').length")).toInt(),
              1);
    // A link found in the answer's text still opens in the browser.
    page().evaluate(QStringLiteral("document.querySelector('.sandboxed-markup a[data-url]').click(); true"));
    ASSERT_TRUE(waitUntil([&] { return workspace.openedUrls.size() == 1; }));
    EXPECT_EQ(workspace.openedUrls.at(0), QUrl(QStringLiteral("https://example.com/y")));
}

// An answer that names an element without closing it, or mentions a base64 address in prose, is
// on the page word for word.
TEST_F(HTMLStringViewDesktopTest, EveryWordOfAnAnswerIsOnThePage)
{
    const QStringList answers = {
        QStringLiteral("Im Kopf steht <style> fuer diesen Zweck. <b>REST</b> bleibt."),
        QStringLiteral("Ein <script>-Element, dann <i>REST</i> bleibt."),
        QStringLiteral("Der <title> und <textarea> bleiben, REST bleibt."),
        QStringLiteral("Images go inline as data:image/png;base64,iVBORw0KGgo= and the REST bleibt."),
    };
    TranscriptState state;
    for (const QString& answer : answers) {
        state.turns.append(ChatTurn::begun(QStringLiteral("q")));
        state.turns.last().response = answer;
    }
    show(combinedHistoryHtml(state));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelectorAll('.content-wrapper').length === 4")));
    const QString shown = page().evaluate(QStringLiteral("document.getElementById('content').innerText")).toString();
    for (const QString& answer : answers) {
        EXPECT_TRUE(shown.contains(answer)) << answer.toStdString() << " in " << shown.toStdString();
    }
    EXPECT_EQ(page().evaluate(QStringLiteral("document.querySelectorAll('img').length")).toInt(), 0);
}

TEST_F(HTMLStringViewDesktopTest, SelectionChangesReachTheCallbackEmptyOnesIncluded)
{
    show(QStringLiteral("<p id=\"p\">chosen words</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    page().evaluate(QStringLiteral("getSelection().selectAllChildren(document.getElementById('p')); true"));
    ASSERT_TRUE(waitUntil([&] { return selections.contains(QStringLiteral("chosen words")); }));
    page().evaluate(QStringLiteral("getSelection().removeAllRanges(); true"));
    ASSERT_TRUE(waitUntil([&] { return !selections.isEmpty() && selections.last().isEmpty(); }));
}

TEST_F(HTMLStringViewDesktopTest, TheReaderNearTheEndFollowsNewContentOneScrolledUpStays)
{
    const auto lines = [](int count) {
        QString html;
        for (int line = 0; line < count; ++line) {
            html += QStringLiteral("<p>line %1</p>").arg(line);
        }
        return html;
    };
    HTMLStringView& view = show(lines(40));
    const QString atEnd = QStringLiteral("window.innerHeight + window.scrollY >= document.body.scrollHeight - 1");
    ASSERT_TRUE(page().waitFor(atEnd));

    struct Case {
        int upFromEnd;
        bool follows;
    };
    int count = 40;
    for (const Case& c : {Case{4, true}, Case{5, false}, Case{0, true}}) {
        SCOPED_TRACE(c.upFromEnd);
        page().evaluate(QStringLiteral("window.scrollTo(0, document.body.scrollHeight - window.innerHeight - %1); true")
                            .arg(c.upFromEnd));
        const double before = page().evaluate(QStringLiteral("window.scrollY")).toDouble();
        // The scroll event comes with the next frame.
        settle();
        count += 10;
        view.setContent(lines(count));
        ASSERT_TRUE(
            page().waitFor(QStringLiteral("document.getElementById('content').children.length === %1").arg(count)));
        if (c.follows) {
            EXPECT_TRUE(page().waitFor(atEnd));
        } else {
            EXPECT_EQ(page().evaluate(QStringLiteral("window.scrollY")).toDouble(), before);
        }
    }
}

TEST_F(HTMLStringViewDesktopTest, AQuietWhileAfterItWasHiddenThePageProcessEndsAndShowingAgainMakesANewOne)
{
    HtmlEngineLifetime& lifetime = HtmlEngineLifetime::shared();
    lifetime.setQuietWhile(200ms);
    const auto restore = qScopeGuard([&] { lifetime.setQuietWhile(HtmlEngineLifetime::kQuietWhile); });
    const qint64 self = QCoreApplication::applicationPid();

    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">before</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    EXPECT_FALSE(ProcessTree::rendererProcessesOf(self).isEmpty());

    QSignalSpy released(&lifetime, &HtmlEngineLifetime::releaseEngine);
    window().hide();
    view.setContent(QStringLiteral("<p id=\"p\">while hidden</p>"));
    ASSERT_TRUE(released.wait(5000));
    EXPECT_FALSE(view.isRendered());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return HtmlHostProcess::shared().processId() == 0 && ProcessTree::webEngineProcessesOf(self).isEmpty(); },
        10000))
        << "the engine's process is still running";
    EXPECT_FALSE(HTMLStringView::isEngineLoaded());

    window().show();
    ASSERT_TRUE(view.isRendered());
    EXPECT_TRUE(newPage().waitFor(QStringLiteral("document.getElementById('content').textContent === 'while hidden'")));
    // The host started again outlives the time the one let go had to end.
    const qint64 restarted = HtmlHostProcess::shared().processId();
    QTest::qWait(int((HtmlHostProcess::kEndWithin + 500ms).count()));
    EXPECT_EQ(HtmlHostProcess::shared().processId(), restarted);
    view.setContent(QStringLiteral("<p>after</p>"));
    EXPECT_TRUE(page().waitFor(QStringLiteral("document.getElementById('content').textContent === 'after'")));
}

// The engine works rather than waits: its processes run in the system's default time slice, not
// in the short ones of the application's threads.
TEST_F(HTMLStringViewDesktopTest, TheEnginesProcessesRunInTheSystemsDefaultSlice)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    if (const qint64 earlier = host.processId()) {
        ::kill(pid_t(earlier), SIGKILL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.processId() == 0; }, 10000));
    }
    const TimeSlice::ShortHere shortSlices;
    if (!shortSlices.taken()) {
        GTEST_SKIP() << "this kernel takes no slice requests";
    }
    show(QStringLiteral("<p id=\"p\">slices</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));

    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> processes = {host.processId()};
    for (const ProcessTree::Process& engine : ProcessTree::webEngineProcessesOf(self)) {
        processes << engine.pid;
    }
    ASSERT_GE(processes.size(), 2);
    for (const qint64 pid : processes) {
        EXPECT_EQ(TimeSlice::ofProcess(pid), shortSlices.defaultSlice()) << "process " << pid;
    }
}

// The engine's process is ours to watch: one that dies or stops answering leaves each view its
// fragment as text and a line in the log, and the next showing of a view starts a new one.
TEST_F(HTMLStringViewDesktopTest, AHostThatEndsOrStopsAnsweringLeavesTheTextAndTheNextShowingStartsANewOne)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    const auto restore = qScopeGuard([&] { host.setAnswerWithin(HtmlHostProcess::kAnswerWithin); });
    struct Case {
        const char* what;
        int signal;
        QString logged;
    };
    for (const Case& c : {Case{"crash", SIGKILL, QStringLiteral("The HTML host ended")},
                          Case{"hang", SIGSTOP, QStringLiteral("The HTML host stopped answering")}}) {
        SCOPED_TRACE(c.what);
        const QString html = QStringLiteral("<p id=\"p\">%1</p>").arg(QLatin1String(c.what));
        HTMLStringView& view = show(html);
        ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
        const qint64 stopped = host.processId();
        ASSERT_NE(stopped, 0);

        // Short, now that the host has started: a page process answers at once.
        host.setAnswerWithin(500ms);
        ::kill(pid_t(stopped), c.signal);
        window().hide();
        window().show();
        ASSERT_TRUE(waitUntil([&] { return !view.isRendered(); }));
        auto* text = qobject_cast<QTextBrowser*>(view.contentWidget());
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(waitUntil([&] { return text->toPlainText() == QLatin1String(c.what); }))
            << text->toPlainText().toStdString();
        EXPECT_EQ(log.linesContaining(c.logged).size(), 1);

        host.setAnswerWithin(HtmlHostProcess::kAnswerWithin);
        window().hide();
        window().show();
        ASSERT_TRUE(view.isRendered());
        EXPECT_NE(host.processId(), stopped);
        EXPECT_TRUE(newPage().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    }
}

// A page lost under the transcript leaves what its reader saw, not the page's markup: the text of
// every block with its line breaks, one line saying why it looks plain, and "Paste to App" links
// that paste their turn.
TEST_F(HTMLStringViewDesktopTest, ATranscriptWhosePageIsLostShowsItsTextSaidSoAndStillPastes)
{
    TranscriptState state;
    state.turns = {ChatTurn::begun(QStringLiteral("q0")), ChatTurn::begun(QStringLiteral("q1"))};
    state.turns[0].response = QStringLiteral("<p>Antwort <b>fett</b></p><p>zweite Zeile</p>");
    state.initialUserSelection = QStringLiteral("<button data-turn-index=\"0\">Paste to App</button>");
    state.turns[1].response = QStringLiteral("plain\nlines");
    state.turns[1].pastePreview = QStringLiteral("Dear Anna,\nsee you.");
    HTMLStringView& view = show(combinedHistoryHtml(state));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.querySelector('button') !== null")));
    ::kill(pid_t(HtmlHostProcess::shared().processId()), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !view.isRendered(); }));

    auto* text = qobject_cast<QTextBrowser*>(view.contentWidget());
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(waitUntil([&] { return text->toPlainText().contains(QLatin1String("Dear Anna,\nsee you.")); }));
    const QString shown = text->toPlainText();
    for (const char* part : {"Query: q0", "Antwort fett\nzweite Zeile", "Query: q1", "plain\nlines",
                             "Agent Suggestion (Paste):", "Dear Anna,\nsee you."}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << " in " << shown.toStdString();
    }
    for (const char* markup : {"content-wrapper", "data-markup", "<p>", "&lt;"}) {
        EXPECT_FALSE(shown.contains(QLatin1String(markup))) << markup;
    }
    auto* notice = view.findChild<QLabel*>(QStringLiteral("notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), HtmlTextFallback::noticeText);

    // What the reader selects is what Ctrl+C copies, as on the page.
    text->selectAll();
    ASSERT_FALSE(selections.isEmpty());
    EXPECT_EQ(selections.last(), shown);
    text->moveCursor(QTextCursor::Start);

    // The reader's keys reach the one paste link: the answer's look-alike is text.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !pastedTurns.isEmpty(); }));
    EXPECT_EQ(pastedTurns, QList<int>{1});
}

// A stopped host reads nothing. However many contents a stream hands a view meanwhile, the
// application holds the newest alone and the channel no more than one, and the newest reaches the
// page once the host goes on.
TEST_F(HTMLStringViewDesktopTest, AStoppedHostCostsTheApplicationOneContentWhateverTheStream)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    host.setAnswerWithin(60s);
    const auto restore = qScopeGuard([&] { host.setAnswerWithin(HtmlHostProcess::kAnswerWithin); });
    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">start</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    const pid_t stopped = pid_t(host.processId());
    ::kill(stopped, SIGSTOP);
    const auto goOn = qScopeGuard([&] { ::kill(stopped, SIGCONT); });

    QString answer;
    for (int chunk = 0; chunk < 100; ++chunk) {
        answer += QString(10 * 1024, QChar(u'a' + chunk % 26));
        view.setContent(QStringLiteral("<pre id=\"a\">") + answer + QStringLiteral("</pre>"));
        QCoreApplication::processEvents();
    }
    EXPECT_LT(host.waitingBytes(), answer.size()) << "every content waits in the channel";

    ::kill(stopped, SIGCONT);
    EXPECT_TRUE(
        page().waitFor(QStringLiteral("(document.getElementById('a') || {textContent: ''}).textContent.length === %1")
                           .arg(answer.size())));
    EXPECT_TRUE(log.linesContaining(QStringLiteral("The HTML host")).isEmpty());
}

// A host that hangs while a view is shown is found out within seconds, whether content streams in
// or the reader only looks: the view shows its text and the log says why, without the view
// being shown again.
TEST_F(HTMLStringViewDesktopTest, AHostThatHangsWhileAViewIsShownIsFoundOutWithinSeconds)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    const auto restore = qScopeGuard([&] { host.setAnswerWithin(HtmlHostProcess::kAnswerWithin); });
    for (const bool streaming : {true, false}) {
        SCOPED_TRACE(streaming ? "streaming" : "still");
        const QString logged = QStringLiteral("The HTML host stopped answering");
        const qsizetype loggedBefore = log.linesContaining(logged).size();
        HTMLStringView& view = show(QStringLiteral("<p id=\"p\">shown</p>"));
        ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
        host.setAnswerWithin(1s);
        const pid_t stopped = pid_t(host.processId());
        ::kill(stopped, SIGSTOP);
        const auto goOn = qScopeGuard([&] { ::kill(stopped, SIGCONT); });
        int chunk = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                if (streaming) {
                    view.setContent(QStringLiteral("<p>chunk %1</p>").arg(++chunk));
                }
                return !view.isRendered();
            },
            6s));
        EXPECT_NE(qobject_cast<QTextBrowser*>(view.contentWidget()), nullptr);
        EXPECT_EQ(log.linesContaining(logged).size(), loggedBefore + 1);
        host.setAnswerWithin(HtmlHostProcess::kAnswerWithin);
        window().hide();
    }
}

// An answer late because the page is busy (rendering a large answer, here a script of ours that
// keeps it at work) is no hang: the view stays rendered and gets its content once the page is
// done. A host or page process that is stopped makes no progress and is found out as before.
TEST_F(HTMLStringViewDesktopTest, AHostLateWhileItsPageWorksIsLeftToFinishAndAStoppedOneIsNot)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    const auto restore = qScopeGuard([&] { host.setAnswerWithin(HtmlHostProcess::kAnswerWithin); });
    const qint64 self = QCoreApplication::applicationPid();
    enum class Hold { busyPage, stoppedPage, stoppedHost };
    struct Case {
        const char* what;
        Hold hold;
        bool kept;
    };
    for (const Case& c : {Case{"busy page", Hold::busyPage, true}, Case{"stopped page", Hold::stoppedPage, false},
                          Case{"stopped host", Hold::stoppedHost, false}}) {
        SCOPED_TRACE(c.what);
        const QString logged = QStringLiteral("The HTML host stopped answering");
        const qsizetype loggedBefore = log.linesContaining(logged).size();
        HTMLStringView& view = show(QStringLiteral("<p id=\"p\">before</p>"));
        ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
        host.setAnswerWithin(500ms);
        QList<pid_t> stopped;
        const auto goOn = qScopeGuard([&] {
            for (const pid_t pid : std::as_const(stopped)) {
                ::kill(pid, SIGCONT);
            }
        });
        if (c.hold == Hold::busyPage) {
            // Far longer than the bound, and the content below waits behind it in the page.
            view.evaluate(QStringLiteral("(function () { var end = Date.now() + 4000; while (Date.now() < end) {} "
                                         "return true; })()"),
                          [](const QVariant&) {});
        } else if (c.hold == Hold::stoppedPage) {
            for (const ProcessTree::Process& renderer : ProcessTree::rendererProcessesOf(self)) {
                stopped << pid_t(renderer.pid);
            }
            ASSERT_FALSE(stopped.isEmpty());
        } else {
            stopped << pid_t(host.processId());
        }
        for (const pid_t pid : std::as_const(stopped)) {
            ::kill(pid, SIGSTOP);
        }
        view.setContent(QStringLiteral("<p id=\"p\">after</p>"));
        if (c.kept) {
            EXPECT_TRUE(waitUntil([&] { return !view.isRendered() || view.pendingPayload() == std::nullopt; }, 30s));
            EXPECT_TRUE(view.isRendered());
            EXPECT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p').textContent === 'after'")));
            EXPECT_EQ(log.linesContaining(logged).size(), loggedBefore);
        } else {
            EXPECT_TRUE(waitUntil([&] { return !view.isRendered(); }, 10s));
            EXPECT_EQ(log.linesContaining(logged).size(), loggedBefore + 1);
        }
        host.setAnswerWithin(HtmlHostProcess::kAnswerWithin);
        window().hide();
    }
}

// A page at work without end keeps its processes busy however long it is given: the reader waits
// for an answer no longer than the bound of a host at work, then has the view's text, and the log
// says why.
TEST_F(HTMLStringViewDesktopTest, AHostAtWorkThatDoesNotAnswerIsWaitedForNoLongerThanItsBound)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    const auto restore = qScopeGuard([&] {
        host.setAnswerWithin(HtmlHostProcess::kAnswerWithin);
        host.setBusyAnswerWithin(HtmlHostProcess::kBusyAnswerWithin);
    });
    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">before</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    host.setAnswerWithin(500ms);
    host.setBusyAnswerWithin(3s);
    // Far longer than the test waits; the content below waits behind it in the page.
    view.evaluate(QStringLiteral("(function () { var end = Date.now() + 20000; while (Date.now() < end) {} "
                                 "return true; })()"),
                  [](const QVariant&) {});
    view.setContent(QStringLiteral("<p id=\"p\">after</p>"));

    ASSERT_TRUE(waitUntil([&] { return !view.isRendered(); }, 10s));
    auto* text = qobject_cast<QTextBrowser*>(view.contentWidget());
    ASSERT_NE(text, nullptr);
    // The text view makes its text on a worker thread.
    EXPECT_TRUE(waitUntil([&] { return text->toPlainText() == QStringLiteral("after"); }, 5s))
        << text->toPlainText().toStdString();
    EXPECT_EQ(log.linesContaining(QStringLiteral("The HTML host stopped answering (no answer for 3 s)")).size(), 1);
}

// Page processes that end while a page keeps the host late take the processor time they used
// with them; the host is at work all the same and is left to finish. They end one after another
// across more than one turn of the host's watch, so one of them ends while it measures.
TEST_F(HTMLStringViewDesktopTest, PageProcessesThatEndWhileAnotherPageWorksLeaveTheHostAtWork)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    const auto restore = qScopeGuard([&] { host.setAnswerWithin(HtmlHostProcess::kAnswerWithin); });
    const qint64 self = QCoreApplication::applicationPid();
    const QString logged = QStringLiteral("The HTML host stopped answering");
    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">before</p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    QSet<qint64> working;
    for (const ProcessTree::Process& renderer : ProcessTree::rendererProcessesOf(self)) {
        working.insert(renderer.pid);
    }

    // Pages of their own that have used a second of processor time each.
    constexpr int kOthers = 5;
    std::vector<std::unique_ptr<HTMLStringView>> others;
    int burnt = 0;
    for (int i = 0; i < kOthers; ++i) {
        others.push_back(std::make_unique<HTMLStringView>(QStringLiteral("<p id=\"p\">other</p>"), *opener));
        others.back()->resize(100, 50);
        others.back()->show();
        ASSERT_TRUE(PageProbe(others.back().get()).waitFor(QStringLiteral("document.getElementById('p') !== null")));
        others.back()->evaluate(
            QStringLiteral("(function () { var end = Date.now() + 1000; while (Date.now() < end) {} return true; })()"),
            [&burnt](const QVariant&) { ++burnt; });
    }
    ASSERT_TRUE(waitUntil([&] { return burnt == kOthers; }, 30s));
    QList<pid_t> ending;
    for (const ProcessTree::Process& renderer : ProcessTree::rendererProcessesOf(self)) {
        if (!working.contains(renderer.pid)) {
            ending << pid_t(renderer.pid);
        }
    }
    ASSERT_GE(ending.size(), 3) << "the pages share their processes";

    // Late from 300 ms on; each turn of the watch waits 300 ms and measures 150 ms.
    host.setAnswerWithin(300ms);
    view.evaluate(QStringLiteral("(function () { var end = Date.now() + 4000; while (Date.now() < end) {} "
                                 "return true; })()"),
                  [](const QVariant&) {});
    view.setContent(QStringLiteral("<p id=\"p\">after</p>"));
    QCoro::waitFor(QCoro::sleepFor(300ms));
    for (const pid_t pid : std::as_const(ending)) {
        ::kill(pid, SIGKILL);
        QCoro::waitFor(QCoro::sleepFor(500ms / ending.size()));
    }

    EXPECT_TRUE(waitUntil([&] { return !view.isRendered() || view.pendingPayload() == std::nullopt; }, 30s));
    EXPECT_TRUE(view.isRendered());
    EXPECT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p').textContent === 'after'")));
    EXPECT_TRUE(log.linesContaining(logged).isEmpty());
}

// Loading the engine and its first page takes far longer than an answer, most of all on a busy
// machine: the cold start has a bound of its own, and one that runs out says so.
TEST_F(HTMLStringViewDesktopTest, TheEnginesColdStartHasABoundOfItsOwn)
{
    HtmlHostProcess& host = HtmlHostProcess::shared();
    HtmlEngineLifetime& lifetime = HtmlEngineLifetime::shared();
    const auto restore = qScopeGuard([&] {
        host.setAnswerWithin(HtmlHostProcess::kAnswerWithin);
        host.setStartWithin(HtmlHostProcess::kStartWithin);
        lifetime.setQuietWhile(HtmlEngineLifetime::kQuietWhile);
    });
    ASSERT_EQ(host.processId(), 0) << "the engine is to start cold";
    // Far shorter than any cold start, long enough for a started host's answers.
    host.setAnswerWithin(200ms);
    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">cold</p>"));
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!host.hasStarted()) {
                return false;
            }
            host.setAnswerWithin(HtmlHostProcess::kAnswerWithin);
            return true;
        },
        60s));
    EXPECT_TRUE(view.isRendered());
    EXPECT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    EXPECT_TRUE(log.linesContaining(QStringLiteral("The HTML host")).isEmpty());

    lifetime.setQuietWhile(100ms);
    window().hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.processId() == 0; }, 10000));
    host.setStartWithin(1ms);
    window().show();
    ASSERT_TRUE(waitUntil([&] { return !view.isRendered(); }));
    EXPECT_EQ(log.linesContaining(QStringLiteral("The HTML host did not finish starting within")).size(), 1);
}

// What the reader copies from a page is the application's to keep: other applications read it,
// as text and as markup with its pictures, and paste it after the engine's process has ended.
// Copying nothing keeps what was there.
TEST_F(HTMLStringViewDesktopTest, TextCopiedFromThePageOutlivesTheEnginesProcess)
{
    HtmlEngineLifetime& lifetime = HtmlEngineLifetime::shared();
    lifetime.setQuietWhile(200ms);
    const auto restore = qScopeGuard([&] { lifetime.setQuietWhile(HtmlEngineLifetime::kQuietWhile); });
    const QString picture = QStringLiteral("data:image/png;base64,") + pngBase64(3, 2);
    HTMLStringView& view = show(QStringLiteral("<p id=\"p\">words to <b>keep</b><img src=\"%1\"></p>").arg(picture));
    window().activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window().isActiveWindow(); }));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('p') !== null")));
    X11TestPointer().click(page().screenCentreOf(QStringLiteral("#p")));
    ASSERT_TRUE(waitUntil([&] { return view.contentWidget()->hasFocus(); }));
    QClipboard* clipboard = QGuiApplication::clipboard();

    clipboard->setText(QStringLiteral("there before"));
    page().evaluate(QStringLiteral("getSelection().removeAllRanges(); true"));
    press({QStringLiteral("Control_L"), QStringLiteral("c")});
    settle();
    EXPECT_EQ(clipboard->text(), QStringLiteral("there before"));

    page().evaluate(QStringLiteral("getSelection().selectAllChildren(document.getElementById('p')); true"));
    ASSERT_TRUE(waitUntil([&] { return selections.contains(QStringLiteral("words to keep")); }));
    press({QStringLiteral("Control_L"), QStringLiteral("c")});
    ASSERT_TRUE(waitUntil([&] { return clipboard->ownsClipboard() && clipboard->text() == u"words to keep"; }));

    window().hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HtmlHostProcess::shared().processId() == 0; }, 10000));
    ClipboardOwner reader;
    ASSERT_TRUE(reader.start());
    const auto formats = reader.read();
    ASSERT_TRUE(formats.has_value());
    EXPECT_EQ(formats->value(QStringLiteral("text/plain")), "words to keep");
    EXPECT_TRUE(formats->value(QStringLiteral("text/html")).contains("<b>keep</b>"))
        << formats->value(QStringLiteral("text/html")).toStdString();
    EXPECT_TRUE(formats->value(QStringLiteral("text/html")).contains(picture.toLatin1()))
        << formats->value(QStringLiteral("text/html")).toStdString();
    MousepadTarget editor;
    ASSERT_TRUE(editor.start());
    press({QStringLiteral("Control_L"), QStringLiteral("v")});
    X11TestKeys keys;
    EXPECT_EQ(editor.savedOnceItHolds(QStringLiteral("words to keep"), keys), QStringLiteral("words to keep"));
}

TEST_F(HTMLStringViewDesktopTest, CtrlASelectsThePage)
{
    HTMLStringView& view = show(QStringLiteral("<p>first</p><p>last</p>"));
    window().activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window().isActiveWindow(); }));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('content').children.length === 2")));
    view.contentWidget()->setFocus();
    press({QStringLiteral("Control_L"), QStringLiteral("a")});
    EXPECT_TRUE(page().waitFor(QStringLiteral("getSelection().toString().indexOf('last') >= 0 && "
                                              "getSelection().toString().indexOf('first') >= 0")));
}

// As in a browser, Tab runs through the page's links and on to the window's next widget, and
// Shift+Tab the same way back.
TEST_F(HTMLStringViewDesktopTest, TabRunsThroughThePagesLinksAndOnThroughTheWindow)
{
    HTMLStringView& view =
        showBetweenFields(QStringLiteral("<p>see <a id=\"link\" href=\"https://example.com/\">site</a></p>"));
    ASSERT_TRUE(page().waitFor(QStringLiteral("document.getElementById('link') !== null")));
    const QString onTheLink = QStringLiteral("document.activeElement === document.getElementById('link')");
    before->setFocus();
    ASSERT_TRUE(waitUntil([&] { return before->hasFocus(); }));

    press({QStringLiteral("Tab")});
    ASSERT_TRUE(waitUntil([&] { return view.contentWidget()->hasFocus(); }));
    EXPECT_TRUE(page().waitFor(onTheLink));
    press({QStringLiteral("Tab")});
    EXPECT_TRUE(waitUntil([&] { return after->hasFocus(); }));

    press({QStringLiteral("Shift_L"), QStringLiteral("Tab")});
    ASSERT_TRUE(waitUntil([&] { return view.contentWidget()->hasFocus(); }));
    EXPECT_TRUE(page().waitFor(onTheLink));
    press({QStringLiteral("Shift_L"), QStringLiteral("Tab")});
    EXPECT_TRUE(waitUntil([&] { return before->hasFocus(); }));
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
}

} // namespace
