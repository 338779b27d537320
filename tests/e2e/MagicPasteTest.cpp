#include "AppTestBed.h"
#include "BrowserField.h"
#include "ClipboardOwner.h"
#include "ContextTarget.h"
#include "MousepadTarget.h"
#include "TestImages.h"
#include "ThirdPartyApplication.h"
#include "TypingTarget.h"
#include "UnwrittenPipe.h"
#include "X11TestPointer.h"
#include "XtermCat.h"

#include "platform/x11/X11WindowSystem.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <csignal>

using namespace std::chrono_literals;

// Alt+V in the built application, signed up, against a FakeBackend whose prediction streams the
// lines a test gives it.
class MagicPasteTest : public AppTestBed {
protected:
    void SetUp() override
    {
        AppTestBed::SetUp();
        startSignedUp();
    }

    void stream(QList<QByteArray> lines, std::chrono::milliseconds gap = 0ms)
    {
        Response response;
        response.headers = {{"Content-Type", "text/event-stream"}};
        for (const QByteArray& line : lines) {
            response.chunks << FakeBackend::Chunk{"data: " + line + "\n", gap};
        }
        backend.on("POST", "/api/v1/predict/paste", response);
    }

    void pressAltV() { press({QStringLiteral("Alt_L"), QStringLiteral("v")}); }

    // The symbols of every key of the test display, as the keymap compiler writes them out.
    static QByteArray displaySymbols()
    {
        QProcess keymap;
        keymap.start(QStringLiteral("xkbcomp"),
                     {QStringLiteral("-xkb"), qEnvironmentVariable("DISPLAY"), QStringLiteral("-")});
        keymap.waitForFinished(10000);
        const QByteArray written = keymap.readAllStandardOutput();
        return written.mid(written.indexOf("xkb_symbols"));
    }

    // The properties of the last analytics event of that name, once one came.
    std::optional<QJsonObject> waitForEvent(const QString& name)
    {
        std::optional<QJsonObject> found;
        const bool came = QTest::qWaitFor(
            [&] {
                for (const FakeBackend::Request& request : requestsUnder("/capture/")) {
                    const QJsonObject event = QJsonDocument::fromJson(request.body).object();
                    if (event.value(QStringLiteral("event")).toString() == name) {
                        found = event.value(QStringLiteral("properties")).toObject();
                    }
                }
                return found.has_value();
            },
            10000);
        return came ? found : std::nullopt;
    }

    // The characters the application's log says it typed, in order (all of them plain here).
    static QString sentCharacters(const QStringList& log)
    {
        const QString mark = QStringLiteral("🔤 Sending character: \"");
        QString sent;
        for (const QString& line : log) {
            const qsizetype at = line.indexOf(mark);
            if (at >= 0) {
                sent += line.mid(at + mark.size()).chopped(1);
            }
        }
        return sent;
    }

    // The result list: the application's window at the top right of the screen, 360 wide.
    std::optional<QRect> resultList()
    {
        const std::optional<QRect> screen = WindowSystem::shared().mainScreenFrame();
        for (const WindowDescription& window :
             WindowSystem::shared().onScreenWindows().value_or(QList<WindowDescription>())) {
            const QRect bounds = window.bounds.value_or(QRect());
            if (window.ownerProcessIdentifier == app.process().processId() && bounds.width() == 360 && screen &&
                bounds.right() > screen->center().x() && bounds.top() < screen->center().y()) {
                return bounds;
            }
        }
        return std::nullopt;
    }

    // The middle of the first row's primary button, found by its highlight colour on the row's
    // middle line (the first row sits 12 below the list's top and is 32 high).
    static std::optional<QPoint> primaryButtonIn(const QRect& list)
    {
        const int y = list.top() + 12 + 16;
        const QImage line = QGuiApplication::primaryScreen()->grabWindow(0, list.x(), y, list.width(), 1).toImage();
        std::optional<int> left;
        std::optional<int> right;
        for (int x = 0; x < line.width(); ++x) {
            const QColor colour = line.pixelColor(x, 0);
            if (colour.blue() - colour.red() > 60) {
                left = left.value_or(x);
                right = x;
            }
        }
        return left ? std::optional(QPoint(list.x() + (*left + *right) / 2, y)) : std::nullopt;
    }
};

TEST_F(MagicPasteTest, AltVTypesAndPastesTheStreamedAnswerIntoTheFrontWindow)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    const QMap<QString, QByteArray> userContents{{QStringLiteral("text/plain"), "the user's text"},
                                                 {QStringLiteral("text/html"), "<i>the user's</i> text"}};
    ASSERT_TRUE(owner.copy(userContents));
    TypingTarget target;
    ASSERT_TRUE(target.start());
    stream({R"({"text":"Hi<qrb_return>café 中文 😀<qrb_tab>x<qrb_shift_return>y"})",
            R"({"text_paste":"a <b>bold</b> run"})",
            QByteArray(R"({"image":")") + pngBase64(40, 30).toLatin1() + R"("})"});

    pressAltV();

    const QString typed = QStringLiteral("Hi\ncafé 中文 😀\tx\ny");
    ASSERT_TRUE(target.waitFor(
        [](const QJsonObject& state) { return state.value(QStringLiteral("images")).toArray().size() == 1; }, 15s))
        << target.text().toStdString();
    const QJsonObject state = target.state();
    EXPECT_EQ(state.value(QStringLiteral("text")).toString(), typed + QStringLiteral("a bold run") + QChar(0xfffc));
    EXPECT_TRUE(state.value(QStringLiteral("html")).toString().contains(QStringLiteral("font-weight:700;\">bold")));
    EXPECT_EQ(state.value(QStringLiteral("images")).toArray().first().toString(), QStringLiteral("40x30"));
    EXPECT_TRUE(target.keys().contains(QStringLiteral("Return")));
    EXPECT_TRUE(target.keys().contains(QStringLiteral("Shift+Return")));

    // The user's clipboard comes back in both its formats.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto formats = owner.read();
            return formats &&
                   formats->value(QStringLiteral("text/plain")) == userContents[QStringLiteral("text/plain")] &&
                   formats->value(QStringLiteral("text/html")) == userContents[QStringLiteral("text/html")];
        },
        5000));
    const std::optional<QJsonObject> paste = waitForEvent(QStringLiteral("enriched_paste"));
    ASSERT_TRUE(paste);
    EXPECT_TRUE(paste->value(QStringLiteral("success")).toBool());
    EXPECT_TRUE(waitForEvent(QStringLiteral("paste_complete")));
}

// An answer's picture that is a drawing is not read: the file its image names is never opened (a
// pipe would hold the app for ever), nothing is pasted, and the next Alt+V is answered at once.
TEST_F(MagicPasteTest, ADrawingNamingAPipeIsNotPastedAndTheAppAnswersOn)
{
    UnwrittenPipe pipe;
    TypingTarget target;
    ASSERT_TRUE(target.start());
    stream({QByteArray(R"({"image":")") + drawingShowing(pipe.path()).toUtf8().toBase64() + R"("})"});

    EXPECT_TRUE(pipe.endsInTime([&] {
        pressAltV();
        EXPECT_TRUE(logs(QStringLiteral("❌ Refused the image: its bytes are no PNG, JPEG, GIF, WebP or BMP picture")));
        ASSERT_TRUE(logs(QStringLiteral("❌ Enriched paste failed after")));
        stream({R"({"text":"danach"})"});
        pressAltV();
        EXPECT_TRUE(target.waitFor(
            [](const QJsonObject& state) { return state.value(QStringLiteral("text")).toString() == "danach"; }, 15s))
            << target.text().toStdString();
    }));
    EXPECT_TRUE(target.state().value(QStringLiteral("images")).toArray().isEmpty());
}

// The session ends the app with SIGTERM. Right after a paste the keys it lent to characters the
// layout lacks still hold them, for applications that read the keyboard late; ended, it gives them
// back, or they would type those characters in place of what they typed before.
TEST_F(MagicPasteTest, EndedByTheSessionRightAfterAPasteItGivesBackTheKeysItLent)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    stream({R"({"text":"Ωραία μέρα"})"});

    pressAltV();
    ASSERT_TRUE(target.waitForText(QStringLiteral("Ωραία μέρα"))) << target.text().toStdString();
    ::kill(pid_t(app.process().processId()), SIGTERM);

    ASSERT_TRUE(app.process().waitForFinished(5000));
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    const QByteArray symbols = displaySymbols();
    ASSERT_TRUE(symbols.contains("xkb_symbols"));
    EXPECT_FALSE(symbols.contains("Greek_")) << symbols.toStdString();
}

// Killed right after a paste (by the user, or as a crash ends it), the app cannot give back the keys
// it lent; its next start does, or they would type those characters for the rest of the session.
TEST_F(MagicPasteTest, KilledRightAfterAPasteTheKeysItLentComeBackAtItsNextStart)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    stream({R"({"text":"Ωραία μέρα"})"});

    pressAltV();
    ASSERT_TRUE(target.waitForText(QStringLiteral("Ωραία μέρα"))) << target.text().toStdString();
    ::kill(pid_t(app.process().processId()), SIGKILL);
    ASSERT_TRUE(app.process().waitForFinished(5000));
    ASSERT_TRUE(displaySymbols().contains("Greek_")) << "killed before its keys went back";

    app.start();
    ASSERT_EQ(app.waitForDockedIcons(), 1);
    const bool givenBack = QTest::qWaitFor([&] { return !displaySymbols().contains("Greek_"); }, 5000);
    EXPECT_TRUE(givenBack) << displaySymbols().toStdString();
}

TEST_F(MagicPasteTest, AClickOnAnotherWindowStopsThePasteThere)
{
    TypingTarget other;
    ASSERT_TRUE(other.start());
    TypingTarget target;
    ASSERT_TRUE(target.start());
    const QString full = QStringLiteral("the quick brown fox jumps over the lazy dog and keeps on running far away");
    stream(
        {R"({"text":"the quick brown fox jumps over the lazy dog "})", R"({"text":"and keeps on running far away"})"},
        300ms);

    pressAltV();
    ASSERT_TRUE(target.waitFor(
        [](const QJsonObject& state) { return state.value(QStringLiteral("text")).toString().size() >= 5; }, 15s));
    X11WindowSystem windows(X11Connection::shared());
    std::optional<QRect> otherBounds;
    for (const WindowDescription& window : windows.onScreenWindows().value_or(QList<WindowDescription>())) {
        if (window.ownerProcessIdentifier == other.processIdentifier()) {
            otherBounds = window.bounds;
        }
    }
    ASSERT_TRUE(otherBounds);
    X11TestPointer pointer;
    pointer.click(otherBounds->center());

    EXPECT_TRUE(logs(QStringLiteral("Paste cancelled because you clicked elsewhere!")));
    const QStringList log =
        app.logOnceItHolds(QStringLiteral("⏹️ Paste operation cancelled during/after stream handling."), 15s);
    // A busy target is still taking in the keys sent before the click: it ends with what the
    // application says it sent, and no more comes after that.
    const QString typed = sentCharacters(log);
    EXPECT_TRUE(full.startsWith(typed)) << typed.toStdString();
    EXPECT_LT(typed.size(), full.size());
    EXPECT_TRUE(target.waitForText(typed)) << target.text().toStdString();
    QTest::qWait(300);
    EXPECT_EQ(target.text(), typed) << "nothing more is typed";
    EXPECT_TRUE(other.text().isEmpty()) << "the clicked window got no key";
    EXPECT_TRUE(other.keys().isEmpty());
    const std::optional<QJsonObject> paste = waitForEvent(QStringLiteral("enriched_paste"));
    ASSERT_TRUE(paste);
    EXPECT_TRUE(paste->value(QStringLiteral("cancelled")).toBool());
}

TEST_F(MagicPasteTest, AQueuedImageWaitsInTheListAndItsPasteButtonPutsItBackIntoItsWindow)
{
    TypingTarget target;
    ASSERT_TRUE(target.start());
    stream({QByteArray(R"({"mode":"async_paste","image":")") + pngBase64(40, 30).toLatin1() + R"("})"});
    // A pointer left over the list's place by an earlier test would hover the row and open its
    // detail panel over the button.
    X11TestPointer pointer;
    pointer.moveTo({10, 10});

    pressAltV();
    ASSERT_TRUE(logs(QStringLiteral("✨ New paste list popup shown.")));
    EXPECT_TRUE(target.state().value(QStringLiteral("images")).toArray().isEmpty()) << "the image waits in the list";
    // The user has gone on to another window.
    ContextTarget elsewhere({QStringLiteral("--rect"), QStringLiteral("100,100,400,300")});
    ASSERT_TRUE(elsewhere.start());
    std::optional<QRect> list;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = resultList()).has_value(); }, 5000));
    std::optional<QPoint> paste;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (paste = primaryButtonIn(*list)).has_value(); }, 5000));

    pointer.click(*paste);

    ASSERT_TRUE(target.waitFor(
        [](const QJsonObject& state) { return state.value(QStringLiteral("images")).toArray().size() == 1; }, 15s))
        << target.text().toStdString();
    EXPECT_EQ(target.state().value(QStringLiteral("images")).toArray().first().toString(), QStringLiteral("40x30"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !resultList(); }, 5000)) << "the pasted result leaves the list";
}

// Mousepad, a GTK editor: it fetches a paste from the clipboard only after the chord arrives, and
// runs what it gets as keys.
struct GtkEditorRow {
    const char* name;
    QList<QByteArray> lines;
    QString saved;
    // A line the application's log holds afterwards, when set.
    const char* logged = nullptr;
};

void PrintTo(const GtkEditorRow& row, std::ostream* out)
{
    *out << row.name;
}

class MagicPasteIntoAGtkEditorTest : public MagicPasteTest, public ::testing::WithParamInterface<GtkEditorRow> {};

TEST_P(MagicPasteIntoAGtkEditorTest, TheSavedFileHoldsWhatTheStreamSays)
{
    MousepadTarget editor;
    ASSERT_TRUE(editor.start());
    stream(GetParam().lines);

    pressAltV();
    ASSERT_TRUE(logs(QStringLiteral("✨ Enriched paste completed successfully")));

    EXPECT_EQ(editor.savedOnceItHolds(GetParam().saved, app.keys()), GetParam().saved);
    if (GetParam().logged) {
        EXPECT_TRUE(logs(QString::fromUtf8(GetParam().logged)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MagicPasteIntoAGtkEditorTest,
    ::testing::Values(
        GtkEditorRow{"TypedThenPasted",
                     {R"({"text":"Hi<qrb_return>café 中文 😀 "})", R"({"text_paste":"and pasted"})"},
                     QStringLiteral("Hi\ncafé 中文 😀 and pasted")},
        // The text after a paste is typed only once the editor has fetched the paste.
        GtkEditorRow{"TextAfterAPasteWaitsForIt",
                     {R"({"text":"Erste Zeile<qrb_return>zweite Zeile "})", R"({"text_paste":"[PASTED ŽLUŤOUČKÝ 块]"})",
                      R"({"text":" Ende."})", R"({"text_paste":" [NOCH EINMAL 块]"})", R"({"text":" Schluss."})"},
                     QStringLiteral("Erste Zeile\nzweite Zeile [PASTED ŽLUŤOUČKÝ 块] Ende. [NOCH EINMAL 块] Schluss.")},
        // A plain-text editor takes the plain text of pasted markup.
        GtkEditorRow{
            "MarkupArrivesAsItsText", {R"({"text_paste":"<b>bold</b> and plain"})"}, QStringLiteral("bold and plain")},
        // Backspace and delete in an answer are not keys: the user's word stays.
        GtkEditorRow{"ControlCharactersAreNotKeys",
                     {R"({"text":"Notizen"})", R"({"text":"\b\b\b\u007f[BS]"})"},
                     QStringLiteral("Notizen[BS]")},
        // An editor takes the Tab key as text: a tab of the answer is typed there as before.
        GtkEditorRow{"ATabIsTypedAsItsKey",
                     {R"({"text":"Name\tWert\nEins\tZwei"})"},
                     QStringLiteral("Name\tWert\nEins\tZwei"),
                     "🔤 Sending tab key"}),
    [](const ::testing::TestParamInfo<GtkEditorRow>& row) { return std::string(row.param.name); });

// xterm pastes nothing on Control+Shift+V and hands it to the program running in it as
// Control+V, which a terminal takes as "insert the next key literally".
TEST_F(MagicPasteTest, AltVTypesTheAnswerAndItsPastedTextIntoTheProgramInAnXterm)
{
    XtermCat terminal;
    ASSERT_TRUE(terminal.start());
    // An image cannot be typed: the paste fails there, as any output that reached no window.
    // A tab of the answer is the Tab key there, which the terminal hands to its program.
    stream({R"({"text":"erste Zeile\tTab\nzweite Zeile "})", R"({"text_paste":"[PASTED ŽLUŤOUČKÝ 块]"})",
            R"({"text":" Ende.\n"})", QByteArray(R"({"image":")") + pngBase64(40, 30).toLatin1() + R"("})"});

    pressAltV();
    ASSERT_TRUE(logs(QStringLiteral("❌ Enriched paste failed after")));

    EXPECT_TRUE(logs(QStringLiteral("❌ The front application takes no paste key and an image cannot be typed")));
    EXPECT_TRUE(terminal.waitForWritten(
        QStringLiteral("erste Zeile\tTab\nzweite Zeile [PASTED ŽLUŤOUČKÝ 块] Ende.\n").toUtf8()))
        << terminal.written().toStdString();
    EXPECT_TRUE(logs(QStringLiteral("🔤 Sending tab key")));
    EXPECT_TRUE(terminal.isRunning());
}

// Chromium's textarea and contenteditable element, their page on the accessibility bus and not. A
// typed Tab moves the focus to the page's next element there, and every later key and paste would
// follow it.
struct BrowserRow {
    const char* name;
    BrowserField::Field field;
    bool pageAccessible;
};

void PrintTo(const BrowserRow& row, std::ostream* out)
{
    *out << row.name;
}

class MagicPasteIntoABrowserTest : public MagicPasteTest, public ::testing::WithParamInterface<BrowserRow> {
protected:
    bool clipboardIsTheUsers(ClipboardOwner& owner)
    {
        return QTest::qWaitFor(
            [&] {
                const auto formats = owner.read();
                return formats && formats->value(QStringLiteral("text/plain")) == usersText;
            },
            5000);
    }

    // The words of a text, in order.
    static QStringList words(const QString& text)
    {
        return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

    const QByteArray usersText = "USER-CLIP-Ω";
};

TEST_P(MagicPasteIntoABrowserTest, EveryWordOfAMixedAnswerWhoseFirstLineEndsInATabLandsInTheField)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(owner.copy({{QStringLiteral("text/plain"), usersText}}));
    BrowserField field(GetParam().field, QString(), GetParam().pageAccessible);
    ASSERT_TRUE(field.start());
    stream(
        {R"({"text":"Ça été Élodie – naïve façade, 中文 😀 שלום עולם\tTab\nZweite Zeile "})",
         R"({"text_paste":"[PASTED ŽLUŤOUČKÝ 块]"})", R"({"text":" Mitte "})",
         R"({"text_paste":"<b>Fett</b> und <ul><li>eins</li><li>zwei</li></ul><a href=\"https://example.com/\">Link</a>"})",
         R"({"text":" … Ende."})"});

    pressAltV();
    ASSERT_TRUE(logs(QStringLiteral("✨ Enriched paste completed successfully")));

    const QString expected = QStringLiteral("Ça été Élodie – naïve façade, 中文 😀 שלום עולם Tab Zweite Zeile [PASTED "
                                            "ŽLUŤOUČKÝ 块] Mitte Fett und eins zwei Link … Ende.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return words(field.text()) == words(expected); }, 10000))
        << field.text().toStdString();
    EXPECT_TRUE(field.text().contains(QStringLiteral("שלום עולם\tTab\nZweite"))) << field.text().toStdString();
    if (GetParam().field == BrowserField::Field::contentEditable) {
        const QString html = field.html();
        EXPECT_TRUE(html.contains(QStringLiteral("<b>Fett</b>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<li>eins</li><li>zwei</li></ul>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://example.com/\">Link</a>"))) << html.toStdString();
    }
    EXPECT_TRUE(clipboardIsTheUsers(owner));
}

// The page itself moves the focus to its other input once the first words are in, while the
// answer's next part is on its way. Only a page on the accessibility bus tells of it, a frame or
// more after the move: a key typed in that moment would still land in the other input.
class MagicPasteWhileABrowserMovesTheFocusTest : public MagicPasteIntoABrowserTest {};

TEST_P(MagicPasteWhileABrowserMovesTheFocusTest, APageMovingTheFocusToAnotherInputStopsThePasteAsAFailure)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(owner.copy({{QStringLiteral("text/plain"), usersText}}));
    BrowserField field(GetParam().field, QStringLiteral("Élodie,"));
    ASSERT_TRUE(field.start());
    Response response;
    response.headers = {{"Content-Type", "text/event-stream"}};
    response.chunks = {{"data: " + QByteArray(R"({"text":"Ça été Élodie,"})") + "\n", 0ms},
                       {"data: " + QByteArray(R"({"text":" naïve façade"})") + "\n", 5000ms},
                       {"data: " + QByteArray(R"({"text_paste":"[PASTED ŽLUŤOUČKÝ 块]"})") + "\n", 0ms},
                       {"data: " + QByteArray(R"({"text":" Ende."})") + "\n", 0ms}};
    backend.on("POST", "/api/v1/predict/paste", response);

    pressAltV();
    ASSERT_TRUE(logs(QStringLiteral("❌ Enriched paste failed after")));

    EXPECT_TRUE(logs(QStringLiteral("⚠️ The focus moved to another element of the window during the paste")));
    EXPECT_EQ(field.textOnceItHolds(QStringLiteral("Ça été Élodie,"), app.keys()).toStdString(), "Ça été Élodie,");
    // A key sent after the stop would have shown by then.
    QTest::qWait(1000);
    EXPECT_EQ(field.otherText().toStdString(), "") << "nothing lands in the other input";
    EXPECT_EQ(field.text().toStdString(), "Ça été Élodie,");
    const std::optional<QJsonObject> paste = waitForEvent(QStringLiteral("enriched_paste"));
    ASSERT_TRUE(paste);
    EXPECT_FALSE(paste->value(QStringLiteral("success")).toBool());
    EXPECT_FALSE(paste->value(QStringLiteral("cancelled")).toBool());
    EXPECT_TRUE(app.log().filter(QStringLiteral("Enriched paste completed successfully")).isEmpty());
    EXPECT_TRUE(clipboardIsTheUsers(owner));
}

const BrowserRow kAccessibleTextarea{"Textarea", BrowserField::Field::textArea, true};
const BrowserRow kAccessibleContenteditable{"Contenteditable", BrowserField::Field::contentEditable, true};
const auto kRowName = [](const ::testing::TestParamInfo<BrowserRow>& row) { return std::string(row.param.name); };

INSTANTIATE_TEST_SUITE_P(Fields, MagicPasteIntoABrowserTest,
                         ::testing::Values(kAccessibleTextarea, kAccessibleContenteditable,
                                           BrowserRow{"HiddenTextarea", BrowserField::Field::textArea, false},
                                           BrowserRow{"HiddenContenteditable", BrowserField::Field::contentEditable,
                                                      false}),
                         kRowName);
INSTANTIATE_TEST_SUITE_P(Fields, MagicPasteWhileABrowserMovesTheFocusTest,
                         ::testing::Values(kAccessibleTextarea, kAccessibleContenteditable), kRowName);
