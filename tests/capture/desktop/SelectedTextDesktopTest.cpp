#include "CapturedLog.h"
#include "ClipboardOwner.h"
#include "ContextTarget.h"
#include "MagicCopyServices.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "fakes/FakeAccessibility.h"

#include "capture/ScreenshotManager.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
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
    std::optional<QString> selectedText(const ContextTarget& target, Accessibility& accessibility)
    {
        AccessibilityManager accessibilityManager(accessibility, log.logger());
        RecordingIndicator recordingIndicator;
        ScreenshotManager manager(ScreenshotManager::Collaborators{
            WindowSystem::shared(), ScreenCapture::shared(), accessibility, accessibilityManager,
            PrimarySelection::shared(), Keyboard::shared(), Pasteboard::shared(), recordingIndicator, log.logger(),
            QString(), services.upload(), services.overlay});
        const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
        EXPECT_TRUE(front && front->processIdentifier == target.processIdentifier());
        return QCoro::waitFor(manager.getSelectedText(front));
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

    EXPECT_EQ(selectedText(target, noTrees), QStringLiteral("first line\nsecond line"));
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

    EXPECT_EQ(selectedText(target, noTrees), QStringLiteral("picked words"));
    EXPECT_FALSE(target.waitForLine(QStringLiteral("copied"), std::chrono::milliseconds(300)));
}

TEST_F(SelectedTextDesktopTest, AccessibleSelectionFirst)
{
    ContextTarget target({QStringLiteral("--focus"), QStringLiteral("area"), QStringLiteral("--select-all")});
    ASSERT_TRUE(target.start());
    // The target publishes its tree a moment after its window appears.
    ASSERT_TRUE(waitUntil([&] {
        const AccessibleElementPtr app = Accessibility::shared().applicationElement(target.processIdentifier());
        return AccessibleElement::element(app->attribute(AccessibleAttribute::focusedElement)) != nullptr;
    }));

    EXPECT_EQ(selectedText(target, Accessibility::shared()), QStringLiteral("first line\nsecond line"));
    EXPECT_FALSE(target.waitForLine(QStringLiteral("copied"), std::chrono::milliseconds(300)))
        << "read without copying";
}
