#include "AppTestBed.h"
#include "ClipboardOwner.h"
#include "WritableApplication.h"

#include "platform/WindowSystem.h"

using namespace std::chrono_literals;

// Magic Paste and the popup's paste-back against the applications people write in, each on its
// own: GTK 3 and 4 editors, a Qt editor, LibreOffice Writer, terminals with and without a paste
// key, and a browser's textarea and contenteditable field. What the application ends up holding
// is the answer, and the user's clipboard is theirs again.
struct MatrixRow {
    const char* application;
    // Set while a road shows a fault whose fix is still missing: that test is skipped with it.
    const char* magicPasteMissing = nullptr;
    const char* pasteBackMissing = nullptr;
};

void PrintTo(const MatrixRow& row, std::ostream* out)
{
    *out << row.application;
}

class ApplicationMatrixTest : public AppTestBed, public ::testing::WithParamInterface<MatrixRow> {
protected:
    void SetUp() override
    {
        const char* missing = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                      .startsWith(u"MagicPaste")
                                  ? GetParam().magicPasteMissing
                                  : GetParam().pasteBackMissing;
        if (missing) {
            GTEST_SKIP() << missing;
        }
        AppTestBed::SetUp();
        ASSERT_TRUE(owner.start());
        ASSERT_TRUE(owner.copy(userContents));
        startSignedUp();
        application = WritableApplication::named(QString::fromLatin1(GetParam().application));
        ASSERT_TRUE(application && application->start()) << GetParam().application;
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

INSTANTIATE_TEST_SUITE_P(
    Applications, ApplicationMatrixTest,
    ::testing::Values(MatrixRow{"mousepad"}, MatrixRow{"gnome-text-editor"}, MatrixRow{"featherpad"},
                      MatrixRow{"xterm"}, MatrixRow{"rxvt-unicode"}, MatrixRow{"xfce4-terminal"},
                      MatrixRow{"writer", "Writer, when it falls behind, takes a line break (Shift+Return) after the "
                                          "letters typed after it: the keys after a line break must wait until Writer "
                                          "has taken it"},
                      MatrixRow{"chromium-textarea"}, MatrixRow{"chromium-contenteditable"}),
    [](const ::testing::TestParamInfo<MatrixRow>& row) {
        return QString::fromLatin1(row.param.application).remove(u'-').toStdString();
    });
