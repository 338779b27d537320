#include "AppTestBed.h"
#include "ClipboardOwner.h"
#include "WritableApplication.h"

#include "platform/PrimarySelection.h"
#include "platform/WindowSystem.h"

using namespace std::chrono_literals;

// Magic Paste, the popup's paste-back, Magic Copy and a spell cast against the applications people
// write in, each on its own: GTK 3 and 4 editors, a Qt editor, LibreOffice Writer, terminals with
// and without a paste key, and a browser's textarea and contenteditable field. What the
// application ends up holding is the answer, what is uploaded is what the user highlighted, and the
// user's clipboard is theirs again.
struct MatrixRow {
    const char* application;
    // Set while a road shows a fault whose fix is still missing: that test is skipped with it.
    const char* magicPasteMissing = nullptr;
    const char* pasteBackMissing = nullptr;
    const char* highlightedCopyMissing = nullptr;
    const char* highlightGoneCopyMissing = nullptr;
    const char* spellCastMissing = nullptr;
};

// xterm and rxvt-unicode have no accessibility, so the highlighted text they hold (the X primary
// selection) is the only selection they tell of; they keep holding it after a click took the
// highlight away, and nothing tells that the highlight is gone.
constexpr char kHighlightOutlivesItsHighlight[] =
    "the terminal keeps holding the highlighted text after a click took its highlight away, and without "
    "accessibility nothing else tells whether anything is highlighted: the old text is uploaded";

void PrintTo(const MatrixRow& row, std::ostream* out)
{
    *out << row.application;
}

class ApplicationMatrixTest : public AppTestBed, public ::testing::WithParamInterface<MatrixRow> {
protected:
    void SetUp() override
    {
        if (const char* missing = missingFix()) {
            GTEST_SKIP() << missing;
        }
        AppTestBed::SetUp();
        answerCopies(backend);
        ASSERT_TRUE(owner.start());
        ASSERT_TRUE(owner.copy(userContents));
        startSignedUp();
        application = WritableApplication::named(QString::fromLatin1(GetParam().application));
        ASSERT_TRUE(application && application->start()) << GetParam().application;
    }

    // The fault of this test's road that the row is waiting for; null when there is none.
    static const char* missingFix()
    {
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const MatrixRow& row = GetParam();
        if (test.startsWith(u"MagicPaste")) {
            return row.magicPasteMissing;
        }
        if (test.startsWith(u"AltCWithAHighlight")) {
            return row.highlightedCopyMissing;
        }
        if (test.startsWith(u"AltCWithTheHighlightGone")) {
            return row.highlightGoneCopyMissing;
        }
        if (test.startsWith(u"ASpellCast")) {
            return row.spellCastMissing;
        }
        return row.pasteBackMissing;
    }

    void stream(const QByteArray& path, const QList<QByteArray>& lines)
    {
        Response response;
        response.headers = {{"Content-Type", "text/event-stream"}, {"X-Request-ID", "req-42"}};
        for (const QByteArray& line : lines) {
            response.chunks << FakeBackend::Chunk{"data: " + line + "\n", 0ms};
        }
        backend.on("POST", path, response);
    }

    // The user typing plain letters and spaces.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            press({c == u' ' ? QStringLiteral("space") : QString(c)});
        }
    }

    bool clipboardIsTheUsers()
    {
        return QTest::qWaitFor(
            [&] {
                const auto formats = owner.read();
                return formats &&
                       formats->value(QStringLiteral("text/plain")) == userContents.value(QStringLiteral("text/plain"));
            },
            5000);
    }

    // The word typed and highlighted in the application, once the desktop holds it as the
    // highlighted text where the application makes it that.
    bool highlight(const QString& word)
    {
        application->typeHighlighted(word, app.keys());
        if (!application->publishesKeyHighlights()) {
            // Nothing outside the application shows when it has taken the keys.
            QTest::qWait(500);
            return true;
        }
        return QTest::qWaitFor([&] { return PrimarySelection::shared().text() == word; }, 5000);
    }

    ClipboardOwner owner;
    const QMap<QString, QByteArray> userContents{{QStringLiteral("text/plain"), "USER-CLIP-Ω"},
                                                 {QStringLiteral("text/html"), "<i>USER-CLIP-Ω</i>"}};
    std::unique_ptr<WritableApplication> application;
};

// Typed text, a pasted part with markup, a combined emoji and a line break.
TEST_P(ApplicationMatrixTest, MagicPasteLeavesTheStreamInTheDocument)
{
    stream("/api/v1/predict/paste",
           {R"({"text":"Erste Zeile\nZweite Zeile "})", R"({"text_paste":"<b>Fett</b> und <i>kursiv</i>"})",
            R"({"text":" 👩‍👩‍👧 Ende."})"});

    press({QStringLiteral("Alt_L"), QStringLiteral("v")});
    ASSERT_TRUE(logs(QStringLiteral("✨ Enriched paste completed successfully")));

    const QString expected = QStringLiteral("Erste Zeile\nZweite Zeile Fett und kursiv 👩‍👩‍👧 Ende.");
    EXPECT_EQ(application->textOnceItHolds(expected, app.keys()).toStdString(), expected.toStdString());
    EXPECT_TRUE(clipboardIsTheUsers());
}

// Alt+W asks for a draft; Return on the empty input puts the previewed answer into the window.
TEST_P(ApplicationMatrixTest, ThePopupsPasteBackLeavesTheAnswerInTheDocument)
{
    stream("/api/v1/agent/chat",
           {R"({"paste":"Liebe Anna, <b>danke</b>! 👍🏽"})", R"({"result":"Here is a reply."})"});

    press({QStringLiteral("Alt_L"), QStringLiteral("w")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<FocusedWindow> focused = WindowSystem::shared().focusedWindow();
            return focused && focused->application.processIdentifier == app.process().processId();
        },
        10000));
    type(QStringLiteral("reply to anna"));
    press({QStringLiteral("Return")});
    ASSERT_TRUE(logs(QStringLiteral("✅ [AGENTIC COMPLETE]")));
    press({QStringLiteral("Return")});

    const QString expected = QStringLiteral("Liebe Anna, danke! 👍🏽");
    // The popup closes, the window comes to the front and only then does the answer go there.
    ASSERT_TRUE(logs(QStringLiteral("Screenshot verification")));
    EXPECT_EQ(application->textOnceItHolds(expected, app.keys()).toStdString(), expected.toStdString());
    EXPECT_TRUE(clipboardIsTheUsers());
}

TEST_P(ApplicationMatrixTest, AltCWithAHighlightUploadsTheHighlightedText)
{
    ASSERT_TRUE(highlight(QStringLiteral("hervorgehoben")));

    press({QStringLiteral("Alt_L"), QStringLiteral("c")});

    const std::optional<ReceivedUpload> upload = firstUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->metadata().value(QStringLiteral("selectedText")).toString().toStdString(), "hervorgehoben");
    EXPECT_FALSE(upload->parts.contains("screenshot")) << "a text copy sends no image";
    EXPECT_TRUE(clipboardIsTheUsers());
}

// The application may hold the text it highlighted long after the highlight is gone.
TEST_P(ApplicationMatrixTest, AltCWithTheHighlightGoneUploadsTheWindowNotTheOldText)
{
    ASSERT_TRUE(highlight(QStringLiteral("hervorgehoben")));
    application->dropHighlight(app.keys());
    // The user looks at the window before the shortcut; the application has redrawn it by then.
    QTest::qWait(500);

    press({QStringLiteral("Alt_L"), QStringLiteral("c")});

    const std::optional<ReceivedUpload> upload = firstUpload();
    ASSERT_TRUE(upload);
    EXPECT_FALSE(upload->metadata().contains(QStringLiteral("selectedText")))
        << upload->metadata().value(QStringLiteral("selectedText")).toString().toStdString();
    EXPECT_TRUE(upload->text("path").endsWith(QStringLiteral(".png"))) << upload->text("path").toStdString();
    EXPECT_TRUE(upload->parts.contains("screenshot"));
    EXPECT_TRUE(clipboardIsTheUsers());
}

// Alt+S casts the automatic spell: its answer, typed and pasted, as Magic Paste's is.
TEST_P(ApplicationMatrixTest, ASpellCastLeavesItsAnswerInTheDocument)
{
    stream("/api/v1/predict/paste",
           {R"({"text":"Mit freundlichen Grüßen, "})", R"({"text_paste":"<b>Anna</b> und Ben"})"});

    press({QStringLiteral("Alt_L"), QStringLiteral("s")});
    ASSERT_TRUE(logs(QStringLiteral("✨ Enriched paste completed successfully")));
    ASSERT_TRUE(waitForRequestsUnder("/api/v1/predict/paste", 1));

    const ReceivedUpload request(requestsUnder("/api/v1/predict/paste").first());
    EXPECT_EQ(request.text("mode"), QStringLiteral("basic"));
    EXPECT_EQ(QJsonDocument::fromJson(request.parts.value("hint").value).object(),
              (QJsonObject{{QStringLiteral("sticky_hint"), QStringLiteral("qrb-auto")}}));
    const QString expected = QStringLiteral("Mit freundlichen Grüßen, Anna und Ben");
    EXPECT_EQ(application->textOnceItHolds(expected, app.keys()).toStdString(), expected.toStdString());
    EXPECT_TRUE(clipboardIsTheUsers());
}

INSTANTIATE_TEST_SUITE_P(
    Applications, ApplicationMatrixTest,
    ::testing::Values(MatrixRow{.application = "mousepad"}, MatrixRow{.application = "gnome-text-editor"},
                      MatrixRow{.application = "featherpad"},
                      MatrixRow{.application = "xterm", .highlightGoneCopyMissing = kHighlightOutlivesItsHighlight},
                      MatrixRow{.application = "rxvt-unicode",
                                .highlightGoneCopyMissing = kHighlightOutlivesItsHighlight},
                      MatrixRow{.application = "xfce4-terminal"}, MatrixRow{.application = "writer"},
                      MatrixRow{.application = "chromium-textarea"},
                      MatrixRow{.application = "chromium-contenteditable"}),
    [](const ::testing::TestParamInfo<MatrixRow>& row) {
        return QString::fromLatin1(row.param.application).remove(u'-').toStdString();
    });
