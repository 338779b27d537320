#include "CapturedLog.h"
#include "ClipboardOwner.h"
#include "ContextTarget.h"
#include "MagicCopyServices.h"
#include "MousepadTarget.h"
#include "ThirdPartyApplication.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "XtermCat.h"
#include "fakes/FakeAccessibility.h"

#include "capture/ScreenshotManager.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray pngBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// What the user copied in another application before: text, rich text and an image.
const QMap<QString, QByteArray> kUsersFormats = {
    {QStringLiteral("text/plain"), QByteArray("earlier text")},
    {QStringLiteral("text/html"), QByteArray("<b>earlier</b> text")},
    {QStringLiteral("image/png"), pngBytes()},
};

// The capture service with this desktop's ports, except where a test wants an accessibility
// interface that reads nothing, so that the other ways of reading are taken.
class SelectedTextDesktopTest : public ::testing::Test {
protected:
    std::optional<QString> selectedText(qint64 processIdentifier, Accessibility& accessibility)
    {
        AccessibilityManager accessibilityManager(accessibility, log.logger());
        RecordingIndicator recordingIndicator;
        ScreenshotManager manager(ScreenshotManager::Collaborators{
            WindowSystem::shared(), ScreenCapture::shared(), accessibility, accessibilityManager,
            PrimarySelection::shared(), Keyboard::shared(), Pasteboard::shared(), recordingIndicator, log.logger(),
            QString(), services.upload(), services.overlay});
        const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
        EXPECT_TRUE(front && front->processIdentifier == processIdentifier);
        return QCoro::waitFor(manager.getSelectedText(front));
    }

    // An attribute of the application's focused element, once its tree tells one.
    static std::optional<QString> focused(qint64 processIdentifier, const QString& attribute)
    {
        return Accessibility::shared()
            .read(QDeadlineTimer(std::chrono::seconds(5)),
                  [processIdentifier, attribute] {
                      const AccessibleElementPtr app = Accessibility::shared().applicationElement(processIdentifier);
                      const AccessibleElementPtr element =
                          AccessibleElement::element(app->attribute(AccessibleAttribute::focusedElement));
                      return element ? AccessibleElement::text(element->attribute(attribute)) : std::nullopt;
                  })
            .result();
    }

    CapturedLog log;
    FakeAccessibility noTrees;
    MagicCopyServices services{WindowSystem::shared(), log.logger()};
};

} // namespace

TEST_F(SelectedTextDesktopTest, CopyGivesTheClipboardBackInEveryFormatWithNoKeyLeftDown)
{
    ClipboardOwner owner;
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(owner.copy(kUsersFormats));
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("area"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());
    // The highlighted text is someone else's, so only a copy can read the selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("this test's highlight"), QClipboard::Selection);

    EXPECT_EQ(selectedText(target.processIdentifier(), noTrees), QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("copied"))) << "the target copied";

    const auto formats = owner.read();
    ASSERT_TRUE(formats);
    for (auto format = kUsersFormats.cbegin(); format != kUsersFormats.cend(); ++format) {
        EXPECT_EQ(formats->value(format.key()), format.value()) << format.key().toStdString();
    }
    EXPECT_EQ(X11TestKeys().keysDown(), QStringList());
    EXPECT_EQ(log.linesContaining(QStringLiteral("Clipboard count: ")).size(), 1);
}

TEST_F(SelectedTextDesktopTest, HighlightedTextOfTheFrontApplicationSendsNoKeys)
{
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("field"), QStringLiteral("--primary"),
                          QStringLiteral("  picked words ")});
    ASSERT_TRUE(target.start());

    EXPECT_EQ(selectedText(target.processIdentifier(), noTrees), QStringLiteral("picked words"));
    EXPECT_FALSE(target.waitForLine(QStringLiteral("copied"), std::chrono::milliseconds(300)));
}

TEST_F(SelectedTextDesktopTest, AccessibleSelectionFirst)
{
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("area"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());
    // The target publishes its tree a moment after its window appears.
    ASSERT_TRUE(waitUntil([&] { return focused(target.processIdentifier(), AccessibleAttribute::role).has_value(); }));

    EXPECT_EQ(selectedText(target.processIdentifier(), Accessibility::shared()),
              QStringLiteral("first line\nsecond line"));
    EXPECT_FALSE(target.waitForLine(QStringLiteral("copied"), std::chrono::milliseconds(300)))
        << "read without copying";
}

// Chromium keeps holding the highlighted text after its highlight is gone; its page tells that
// nothing is selected now, and that answer decides.
TEST_F(SelectedTextDesktopTest, AHighlightThatIsGoneIsNoSelectionWhereTheApplicationTellsItsSelection)
{
    QTemporaryDir profile;
    QFile page(profile.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(
        "<!doctype html><title>Letter</title><textarea autofocus rows=8 cols=60>Dear Anna, the old words</textarea>");
    page.close();
    ThirdPartyApplication chromium(
        QStringLiteral("chromium"),
        {QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
         QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
         QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
         QStringLiteral("--force-renderer-accessibility"), QStringLiteral("--user-data-dir=") + profile.path(),
         QUrl::fromLocalFile(page.fileName()).toString()});
    ASSERT_TRUE(chromium.start(std::chrono::seconds(60)));
    ASSERT_TRUE(waitUntil([&] {
        return focused(chromium.processIdentifier(), AccessibleAttribute::role) == AccessibleRole::textArea;
    })) << "the page's text area has the focus";
    X11TestKeys keys;

    // The page can tell of its focused text area before it takes keys: the highlighting key is
    // pressed again until Chromium holds the highlighted text.
    ASSERT_TRUE(waitUntil(
        [&] {
            keys.tap({QStringLiteral("Control_L"), QStringLiteral("a")});
            return QTest::qWaitFor(
                [&] { return PrimarySelection::shared().ownerProcessIdentifier() == chromium.processIdentifier(); },
                1000);
        },
        std::chrono::seconds(20)))
        << "Chromium holds the highlighted text";
    // The page tells of the new highlight a moment after Chromium took the highlighted text.
    std::optional<QString> highlighted;
    EXPECT_TRUE(waitUntil([&] {
        highlighted = selectedText(chromium.processIdentifier(), Accessibility::shared());
        return highlighted == QStringLiteral("Dear Anna, the old words");
    })) << highlighted.value_or(QStringLiteral("(none)")).toStdString();

    keys.tap({QStringLiteral("End")});
    ASSERT_TRUE(waitUntil([&] {
        return focused(chromium.processIdentifier(), AccessibleAttribute::selectedText) == QString();
    })) << "the page tells that nothing is selected";
    ASSERT_EQ(PrimarySelection::shared().ownerProcessIdentifier(), chromium.processIdentifier())
        << "the highlight is gone, the highlighted text is still Chromium's";
    EXPECT_EQ(selectedText(chromium.processIdentifier(), Accessibility::shared()), std::nullopt)
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// Once its screen has scrolled, VTE tells its highlight as an empty range at the end of its text:
// that is no answer, and the terminal's highlighted text is the selection.
TEST_F(SelectedTextDesktopTest, AScrolledTerminalsHighlightIsReadWhereItsTreeTellsAnEmptyRange)
{
    XtermCat terminal(XtermCat::Terminal::xfce4Terminal);
    ASSERT_TRUE(terminal.start());
    ASSERT_TRUE(waitUntil([&] { return focused(terminal.processIdentifier(), AccessibleAttribute::role).has_value(); }))
        << "the terminal publishes its tree";
    X11TestKeys keys;

    terminal.typeHighlighted(QStringLiteral("hervorgehoben"), keys);
    ASSERT_TRUE(waitUntil([&] { return PrimarySelection::shared().text() == u"hervorgehoben"; }))
        << "the terminal holds the highlighted text";

    EXPECT_EQ(selectedText(terminal.processIdentifier(), Accessibility::shared()), QStringLiteral("hervorgehoben"))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// GTK 4 tells "showing" of its windows only, not of the elements inside them: its focused editor is
// found all the same, and its own answer decides, so no copy is sent to learn that nothing is
// selected.
TEST_F(SelectedTextDesktopTest, AGtk4EditorTellsItsSelectionThroughItsTree)
{
    MousepadTarget editor(MousepadTarget::Editor::gnomeTextEditor);
    ASSERT_TRUE(editor.start());
    X11TestKeys keys;
    for (const QString& letter : {QStringLiteral("w"), QStringLiteral("o"), QStringLiteral("r"), QStringLiteral("d")}) {
        keys.tap({letter});
    }
    ASSERT_TRUE(waitUntil([&] {
        return focused(editor.processIdentifier(), AccessibleAttribute::value) == QStringLiteral("word");
    })) << "the editor's focused element tells what was typed";

    struct Case {
        const char* name;
        QStringList keys;
        std::optional<QString> selection;
    };
    for (const Case& step :
         {Case{"nothing selected", {}, std::nullopt},
          Case{"all selected", {QStringLiteral("Control_L"), QStringLiteral("a")}, QStringLiteral("word")}}) {
        SCOPED_TRACE(step.name);
        if (!step.keys.isEmpty()) {
            keys.tap(step.keys);
            ASSERT_TRUE(waitUntil([&] {
                return focused(editor.processIdentifier(), AccessibleAttribute::selectedText) == step.selection;
            }));
        }

        EXPECT_EQ(selectedText(editor.processIdentifier(), Accessibility::shared()), step.selection);
        EXPECT_EQ(log.linesContaining(QStringLiteral("Clipboard count: ")), QStringList()) << "no copy was sent";
        EXPECT_EQ(log.linesContaining(QStringLiteral("Failed to get focused element")), QStringList());
    }
}
