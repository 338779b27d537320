#include "AppTestBed.h"
#include "ClipboardOwner.h"
#include "TestImages.h"
#include "TypingTarget.h"
#include "X11TestPointer.h"

#include "platform/x11/X11WindowSystem.h"

#include <QJsonArray>
#include <QJsonDocument>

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
            R"({"text_paste":"a <b>bold</b> run"})", QByteArray(R"({"image":")") + pngBase64(40, 30).toLatin1() + R"("})"});

    pressAltV();

    const QString typed = QStringLiteral("Hi\ncafé 中文 😀\tx\ny");
    ASSERT_TRUE(target.waitFor([](const QJsonObject& state) {
        return state.value(QStringLiteral("images")).toArray().size() == 1;
    }, 15s)) << target.text().toStdString();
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
            return formats && formats->value(QStringLiteral("text/plain")) == userContents[QStringLiteral("text/plain")] &&
                   formats->value(QStringLiteral("text/html")) == userContents[QStringLiteral("text/html")];
        },
        5000));
    const std::optional<QJsonObject> paste = waitForEvent(QStringLiteral("enriched_paste"));
    ASSERT_TRUE(paste);
    EXPECT_TRUE(paste->value(QStringLiteral("success")).toBool());
    EXPECT_TRUE(waitForEvent(QStringLiteral("paste_complete")));
}

TEST_F(MagicPasteTest, AClickOnAnotherWindowStopsThePasteThere)
{
    TypingTarget other;
    ASSERT_TRUE(other.start());
    TypingTarget target;
    ASSERT_TRUE(target.start());
    const QString full = QStringLiteral("the quick brown fox jumps over the lazy dog and keeps on running far away");
    stream({R"({"text":"the quick brown fox jumps over the lazy dog "})", R"({"text":"and keeps on running far away"})"},
           300ms);

    pressAltV();
    ASSERT_TRUE(target.waitFor([](const QJsonObject& state) {
        return state.value(QStringLiteral("text")).toString().size() >= 5;
    }, 15s));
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

    const QStringList log = app.logOnceItHolds(QStringLiteral("⏹️ Paste operation cancelled during/after stream handling."),
                                               15s);
    EXPECT_FALSE(log.filter(QStringLiteral("Paste cancelled because you clicked elsewhere!")).isEmpty());
    const QString typed = target.text();
    EXPECT_TRUE(full.startsWith(typed)) << typed.toStdString();
    EXPECT_LT(typed.size(), full.size());
    QTest::qWait(300);
    EXPECT_EQ(target.text(), typed) << "nothing more is typed";
    EXPECT_TRUE(other.text().isEmpty()) << "the clicked window got no key";
    EXPECT_TRUE(other.keys().isEmpty());
    const std::optional<QJsonObject> paste = waitForEvent(QStringLiteral("enriched_paste"));
    ASSERT_TRUE(paste);
    EXPECT_TRUE(paste->value(QStringLiteral("cancelled")).toBool());
}
