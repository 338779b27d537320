#include "CapturedLog.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"
#include "fakes/FakeWindowSystem.h"

#include "core/QuorbellePaths.h"
#include "popup/LargePreviewContent.h"
#include "popup/LargePreviewController.h"
#include "popup/LargePreviewView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Returns the path to pass to showPreview. The local QFile is closed when the function returns, so
// the bytes are on disk before the caller uses the path. Writing the same name again replaces the
// earlier content.
QString writeCapture(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QuorbellePaths::screenshots());
    const QString path = QuorbellePaths::screenshots() + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QString writePicture(const QString& name)
{
    QImage image(1200, 700, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x7d, 0x32));
    QPainter painter(&image);
    painter.fillRect(QRect(100, 100, 400, 250), QColor(0xff, 0xc1, 0x07));
    // Painting has to end before the image is saved, so that the file holds the finished drawing.
    painter.end();
    QDir().mkpath(QuorbellePaths::screenshots());
    const QString path = QuorbellePaths::screenshots() + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

// Stands in for the chat popup: a window with a field that counts the Escape presses it gets.
class PopupStandIn : public QWidget {
public:
    PopupStandIn()
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        field->installEventFilter(this);
        setGeometry(100, 100, 360, 120);
    }

    QLineEdit* field;
    int escapes = 0;

protected:
    // Sees the field's events before the field does. Only the press counts, not the release, so
    // one pressEscape adds one.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ++escapes;
        }
        // Returning false passes the event on, so the field still handles its keys as usual.
        return false;
    }
};

// Presses and releases the key, so that it is not left down for the steps that follow.
void pressEscape()
{
    X11TestKeys keys;
    keys.hold(QStringLiteral("Escape"));
    keys.letGo(QStringLiteral("Escape"));
}

// Window 0 makes this a grab of the whole screen, written beside the test executable. It asserts
// nothing, so callers first wait for the state they want pictured.
void saveScreenshot(const QString& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class LargePreviewDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup.show();
        popup.raise();
        popup.activateWindow();
        // A fatal failure here keeps the test body from running, as its focus checks mean nothing
        // unless the popup was active first.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &popup; }));
    }

    // The panel is tested for null first: with no panel and no active window, both sides of the
    // comparison would be null and count as equal.
    bool previewIsActive()
    {
        return controller.previewPanel() && QApplication::activeWindow() == controller.previewPanel();
    }

    // Declaration order matters: the log and window system are built before the controller that
    // receives them, and destroyed after it.
    CapturedLog log;
    FakeWindowSystem windowSystem;
    LargePreviewController controller{log.logger(), windowSystem};
    PopupStandIn popup;
};

TEST_F(LargePreviewDesktopTest, TheSameFileTogglesAnotherReplacesAndClosingReturnsTheFocus)
{
    const QString picture = writePicture(QStringLiteral("shot.png"));
    const QString text = writeCapture(QStringLiteral("note.txt"), "first line\n    second line, indented\nthird");

    controller.showPreview(picture);
    ASSERT_TRUE(controller.previewPanel());
    EXPECT_EQ(controller.currentPreviewPath(), picture);
    ASSERT_TRUE(waitUntil([&] { return previewIsActive(); }));
    // Centred on the screen's free area, never larger than it.
    const QRect available = popup.screen()->availableGeometry();
    const QRect frame = controller.previewPanel()->frameGeometry();
    EXPECT_TRUE(available.contains(frame));
    // Allows for rounding when odd sizes are halved: one pixel off on both axes gives 2 and
    // passes, two on one and one on the other gives 3 and fails.
    EXPECT_LE((frame.center() - available.center()).manhattanLength(), 2);
    EXPECT_EQ(controller.previewPanel()->filename(), QStringLiteral("shot.png"));
    saveScreenshot(QStringLiteral("large-preview-image"));

    controller.showPreview(picture);
    EXPECT_FALSE(controller.previewPanel());
    EXPECT_FALSE(controller.currentPreviewPath());
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &popup; }));

    controller.showPreview(picture);
    ASSERT_TRUE(waitUntil([&] { return previewIsActive(); }));
    controller.showPreview(text);
    ASSERT_TRUE(controller.previewPanel());
    EXPECT_EQ(controller.currentPreviewPath(), text);
    ASSERT_TRUE(controller.previewPanel()->textView());
    EXPECT_EQ(controller.previewPanel()->textView()->toPlainText(),
              QStringLiteral("first line\n    second line, indented\nthird"));
    // Monospaced as the reader sees it: every glyph one width. The font's own fixed-pitch flag is no
    // guide, as fontconfig leaves it off for some monospaced fonts (Noto Sans Mono among them).
    const QFontMetricsF glyphs(controller.previewPanel()->textView()->font());
    for (const QChar glyph : {u'i', u'm', u' ', u'.'}) {
        EXPECT_DOUBLE_EQ(glyphs.horizontalAdvance(glyph), glyphs.horizontalAdvance(u'W'))
            << QString(glyph).toStdString();
    }
    const auto panels = QApplication::topLevelWidgets();
    // Hidden panels are not counted, so a replaced one may still exist as long as it no longer
    // shows.
    EXPECT_EQ(
        std::count_if(panels.cbegin(), panels.cend(),
                      [](QWidget* widget) { return widget->isVisible() && qobject_cast<LargePreviewView*>(widget); }),
        1);
    ASSERT_TRUE(waitUntil([&] { return previewIsActive(); }));
    saveScreenshot(QStringLiteral("large-preview-text"));

    controller.previewPanel()->closeButton()->click();
    EXPECT_FALSE(controller.previewPanel());
    EXPECT_FALSE(controller.escapeKeyMonitor());
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &popup; }));
}

TEST_F(LargePreviewDesktopTest, EscapeClosesThePreviewOnlyWhileItHasTheFocus)
{
    const QString text = writeCapture(QStringLiteral("note.txt"), "a single line");
    controller.showPreview(text);
    ASSERT_TRUE(waitUntil([&] { return previewIsActive(); }));

    // With the popup in front, Escape is the popup's.
    popup.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &popup; }));
    // The Escape count comes from a filter on this field, so the field itself needs the focus.
    popup.field->setFocus();
    pressEscape();
    // Once the popup has counted the key, its delivery is over, and the panel check below is not
    // merely too early.
    ASSERT_TRUE(waitUntil([&] { return popup.escapes == 1; }));
    EXPECT_TRUE(controller.previewPanel());

    controller.previewPanel()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return previewIsActive(); }));
    pressEscape();
    ASSERT_TRUE(waitUntil([&] { return !controller.previewPanel(); }));
    // Still 1: the Escape that closed the preview did not reach the popup as well.
    EXPECT_EQ(popup.escapes, 1);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &popup; }));
}

TEST_F(LargePreviewDesktopTest, ManyOpeningsLeaveOneEscapeMonitor)
{
    const QString first = writeCapture(QStringLiteral("one.txt"), "one");
    const QString second = writeCapture(QStringLiteral("two.txt"), "two");
    // Neighbouring cycles use different files, so no call toggles the panel shut. Cycles 0, 3, 6
    // and so on to 18 close it explicitly; the others leave it for the next call to replace, and
    // cycle 19 leaves one.txt open.
    for (int cycle = 0; cycle < 20; ++cycle) {
        controller.showPreview(cycle % 2 ? first : second);
        if (cycle % 3 == 0) {
            controller.closePreview();
        }
    }
    controller.showPreview(writeCapture(QStringLiteral("three.txt"), "three"));
    EXPECT_EQ(controller.findChildren<QObject*>(QStringLiteral("escapeKeyMonitor")).size(), 1);
    controller.closePreview();
    EXPECT_TRUE(controller.findChildren<QObject*>(QStringLiteral("escapeKeyMonitor")).isEmpty());
    // Closing when nothing is open does nothing.
    controller.closePreview();
    // Replacing a panel must log a closing too, and the extra closePreview must log none, for the
    // counts to agree.
    EXPECT_EQ(log.linesContaining(QStringLiteral("Closing preview panel.")).size(),
              log.linesContaining(QStringLiteral("Preview panel shown for path")).size());
}

TEST_F(LargePreviewDesktopTest, APanelTheWindowManagerClosesIsForgotten)
{
    controller.showPreview(writeCapture(QStringLiteral("note.txt"), "text"));
    ASSERT_TRUE(controller.previewPanel());
    // Closes the widget directly instead of through closePreview, so the controller has to learn
    // of it from the panel.
    controller.previewPanel()->close();
    EXPECT_FALSE(controller.previewPanel());
    EXPECT_FALSE(controller.escapeKeyMonitor());
    EXPECT_EQ(log.linesContaining(QStringLiteral("LargePreviewController: Panel closing via delegate.")).size(), 1);
}

TEST_F(LargePreviewDesktopTest, ThePreviewIsResizedByItsCornerAndMovedByItsBackground)
{
    controller.showPreview(writeCapture(QStringLiteral("note.txt"), "first line\nsecond line"));
    ASSERT_TRUE(waitUntil([&] { return previewIsActive(); }));
    LargePreviewView* panel = controller.previewPanel();
    const QRect before = panel->geometry();
    X11TestPointer pointer;

    // Just inside the bottom right edge, so the press lands on the panel and not beside it.
    const QPoint corner = panel->mapToGlobal(QPoint(panel->width() - 2, panel->height() - 2));
    pointer.drag(corner, corner + QPoint(100, 80));
    EXPECT_TRUE(
        waitUntil([&] { return panel->geometry() == QRect(before.topLeft(), before.size() + QSize(100, 80)); }));
    saveScreenshot(QStringLiteral("large-preview-resized"));

    // The header between the title and the close button.
    const QPoint background = panel->mapToGlobal(QPoint(panel->width() / 2, 24));
    // The press must hit the panel itself, since a child widget under the pointer would receive it
    // instead.
    ASSERT_EQ(QApplication::widgetAt(background), panel);
    // Taken after the resize has settled; the move must shift this rectangle by the drag and keep
    // its size.
    const QRect resized = panel->geometry();
    pointer.drag(background, background + QPoint(-120, -60));
    EXPECT_TRUE(waitUntil([&] { return panel->geometry() == resized.translated(-120, -60); }));
}
