/*
 * Tests handing a web page to the browser through a local HTML file whose form posts the device
 * identifier. A call checks the address, writes the page into a private folder, asks the workspace
 * to open the file and removes it after a delay. The fake workspace records what was opened and
 * the captured log holds the errors, so each test compares those two with the state of the disk.
 */
#include "platform/PageHandOff.h"

#include "BackendTestBed.h"
#include "CapturedLog.h"
#include "TestEnvironment.h"
#include "UnixMode.h"
#include "fakes/FakeWorkspace.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString deviceId = QStringLiteral("0F8A6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B");

} // namespace

// Gives each test a hand-off wired to a fake workspace and a captured log. The identifier is
// supplied through a callback that reads `storedId`, and the members the hand-off uses are
// declared before it, so they are built first and destroyed last.
class PageHandOffTest : public ::testing::Test {
protected:
    // Only a path: the fixture creates nothing there, so the folder whose mode is checked later is
    // not one it prepared.
    QString folder = TestEnvironment::home() + QStringLiteral("/runtime/quorbelle");
    FakeWorkspace workspace;
    CapturedLog log;
    QString storedId = deviceId;
    // The last argument is the time a page stays on disk, kept short so that a test can wait for
    // the removal.
    PageHandOff handOff{workspace, log.logger(), [this] { return storedId; }, folder, 300ms};
};

TEST_F(PageHandOffTest, PageIsTheTenLinesWithoutAFinalLineFeedAndEscapesItsValues)
{
    // The comparison is byte for byte, so indentation and the missing line feed after the closing
    // tag count as well.
    EXPECT_EQ(PageHandOff::pageText(QStringLiteral("https://app.example.com/spellbook"), deviceId),
              QByteArray("<html>\n"
                         "    <body>\n"
                         "        <form id=\"postForm\" method=\"POST\" action=\"https://app.example.com/spellbook\">\n"
                         "            <input type=\"hidden\" name=\"device_id\" value=\"" +
                         deviceId.toUtf8() +
                         "\">\n"
                         "        </form>\n"
                         "        <script>\n"
                         "            document.getElementById('postForm').submit();\n"
                         "        </script>\n"
                         "    </body>\n"
                         "</html>"));

    // An edited stored identifier or an odd address stays a value and never becomes markup.
    const QByteArray escaped = PageHandOff::pageText(QStringLiteral("https://a.example/p?x=1&y=\"2\""),
                                                     QStringLiteral("\"><script>alert(1)</script>"));
    // In an attribute value & becomes &amp; and each double quote becomes &quot;, so the address
    // cannot end the attribute early.
    EXPECT_TRUE(escaped.contains("action=\"https://a.example/p?x=1&amp;y=&quot;2&quot;\""));
    EXPECT_TRUE(escaped.contains("value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""));
    // The one left is the page's own submitting script; the one in the identifier was turned into
    // text.
    EXPECT_EQ(escaped.count("<script>"), 1);
}

TEST_F(PageHandOffTest, OpensAPrivatePageAndRemovesItAfterTheDelay)
{
    handOff.openPageWithPostForm(QStringLiteral("https://app.example.com/spellbook"),
                                 QStringLiteral("spellbook_redirect.html"), QStringLiteral("spellbook"));

    const QString path = folder + QStringLiteral("/spellbook_redirect.html");
    // Also stops the test here if nothing was opened, as the checks below need the file.
    ASSERT_EQ(workspace.openedFiles, QStringList{path});
    // The device identifier travels in the form's body, never in the address the browser opens.
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
    // Both the folder and the page are closed to group and others, because the page contains the
    // device identifier.
    EXPECT_EQ(unixMode(folder), 0700);
    EXPECT_EQ(unixMode(path), 0600);
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Read before the wait below, while the page is still on disk.
    EXPECT_EQ(page.readAll(), PageHandOff::pageText(QStringLiteral("https://app.example.com/spellbook"), deviceId));
    EXPECT_EQ(log.linesContaining(QStringLiteral("Opening spellbook page through browser POST form")).size(), 1);

    // The limit of 2 s leaves ample room beyond the 300 ms delay on a busy machine.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !QFile::exists(path); }, 2s));
}

TEST_F(PageHandOffTest, WritesInTheBackgroundAndOpensOnTheMainThread)
{
    handOff.openPageWithPostFormInBackground(QStringLiteral("https://app.example.com/extensions"),
                                             QStringLiteral("extensions_redirect.html"), QStringLiteral("extensions"));
    // The call may return before the page is opened, so the result is polled for; asserted because
    // the next line takes the first entry.
    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !workspace.openedFiles.isEmpty(); }));
    EXPECT_EQ(workspace.openedFiles.first(), folder + QStringLiteral("/extensions_redirect.html"));
}

TEST_F(PageHandOffTest, RefusedAddressesAndWriteFailuresOpenNothing)
{
    const struct {
        const char* address;
        const char* label;
        const char* error;
    } cases[] = {
        // The page receives the device's credential: never in the clear to another host.
        {"http://app.example.com/spellbook", "spellbook", "Failed to create URL for spellbook page"},
        {"not an address", "tutorials", "Failed to create URL for tutorials page"},
        {"file:///etc/passwd", "personalization", "Failed to create URL for personalization page"},
        {"http://example.com/extensions", "extensions",
         "Failed to create URL for extensions page: http://example.com/extensions"},
    };
    // Every row has its own label, and the log accumulates, so each error text is found exactly
    // once even after the later rows have run.
    for (const auto& c : cases) {
        handOff.openPageWithPostForm(QString::fromUtf8(c.address), QStringLiteral("page.html"),
                                     QString::fromUtf8(c.label));
        EXPECT_EQ(log.linesContaining(QStringLiteral("[ERROR]")).filter(QString::fromUtf8(c.error)).size(), 1)
            << c.address;
    }
    // Checked once after the loop, so it covers all four addresses.
    EXPECT_TRUE(workspace.openedFiles.isEmpty());

    // The loopback stand-in of the web application is reached over plain http.
    handOff.openPageWithPostForm(QStringLiteral("http://127.0.0.1:8080/spellbook"), QStringLiteral("page.html"),
                                 QStringLiteral("spellbook"));
    EXPECT_EQ(workspace.openedFiles.size(), 1);
    // Emptied so that the final check sees only what the blocked hand-off does.
    workspace.openedFiles.clear();

    // A file where the private folder should be.
    QFile blocker(TestEnvironment::home() + QStringLiteral("/blocked"));
    // Opening for writing creates a regular file, and a folder cannot be made beneath one, so
    // "/blocked/q" fails whatever the user's permissions are.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    PageHandOff blocked(
        workspace, log.logger(), [] { return deviceId; }, blocker.fileName() + QStringLiteral("/q"));
    // The address itself is acceptable, so the failure can only come from writing the page.
    blocked.openPageWithPostForm(QStringLiteral("https://app.example.com/tutorials"),
                                 QStringLiteral("tutorials_redirect.html"), QStringLiteral("tutorials"));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[ERROR]"))
                  .filter(QStringLiteral("Failed to create temporary redirect file: "))
                  .size(),
              1);
    EXPECT_TRUE(workspace.openedFiles.isEmpty());
}
