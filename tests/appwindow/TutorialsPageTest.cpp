/*
 * Follows the hand-off of the device id to the web app through a small local page.
 * TutorialsPage::open writes the page into the private folder and opens it through the workspace,
 * here a fake that only records the path, and the file goes away shortly after. The second test
 * walks through addresses and a folder that must leave nothing opened.
 */
#include "appwindow/TutorialsPage.h"

#include "BackendTestBed.h"
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "fakes/FakeWorkspace.h"
#include "platform/PageHandOff.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

class TutorialsPageTest : public ::testing::Test {
protected:
    QString folder = TestEnvironment::home() + QStringLiteral("/runtime/quorbelle");
    FakeWorkspace workspace;
    CapturedLog log;
    // The id holds a quote, a less-than sign and an ampersand, which would break out of the HTML
    // attribute if they were written as they are; the test expects &quot;, &lt; and &amp; instead.
    PageHandOff handOff{workspace, log.logger(), [] { return QStringLiteral("id\"<&"); }, folder, 200ms};
};

TEST_F(TutorialsPageTest, PostsTheEscapedDeviceToTheTutorialsPageAndRemovesTheFile)
{
    TutorialsPage::open(handOff, QUrl(QStringLiteral("https://app.example.com")));

    const QString path = folder + QStringLiteral("/tutorials_redirect.html");
    ASSERT_EQ(workspace.openedFiles, QStringList{path});
    // The file must be read at once, as it is removed a moment later.
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    EXPECT_TRUE(text.contains("action=\"https://app.example.com/tutorials\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("value=\"id&quot;&lt;&amp;\"")) << text.toStdString();
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !QFile::exists(path); }, 2s));
    EXPECT_TRUE(log.linesContaining(QStringLiteral("[ERROR]")).isEmpty());
}

TEST_F(TutorialsPageTest, FailuresOpenNothing)
{
    // An address that makes no page ends the action without a line.
    for (const char* webapp : {"", "app.example.com", "http://app.example.com"}) {
        TutorialsPage::open(handOff, QUrl(QString::fromUtf8(webapp)));
    }
    // Checked before the blocked folder below, which does log an error to the same log.
    EXPECT_TRUE(log.linesContaining(QStringLiteral("[ERROR]")).isEmpty());
    EXPECT_TRUE(workspace.openedFiles.isEmpty());

    // A file where the private folder should be.
    QFile blocker(TestEnvironment::home() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The parent of q is a plain file, so no folder can be made there and writing the page must
    // fail.
    PageHandOff blocked(
        workspace, log.logger(), [] { return QStringLiteral("id"); }, blocker.fileName() + QStringLiteral("/q"));
    TutorialsPage::open(blocked, QUrl(QStringLiteral("https://app.example.com")));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[ERROR]"))
                  .filter(QStringLiteral("Failed to create tutorials redirect: "))
                  .size(),
              1);
    EXPECT_TRUE(workspace.openedFiles.isEmpty());
}
