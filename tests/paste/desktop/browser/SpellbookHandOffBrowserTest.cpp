#include "paste/SpellbookViewModel.h"

#include "SpellbookTestBed.h"

#include <QFile>
#include <QSignalSpy>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

// The hand-off page as a browser takes it: the device identifier goes to the editor in the
// form's body, never in the address, and the name reaches it as one query value.
TEST(SpellbookHandOffBrowserTest, TheBrowserPostsTheDeviceToTheNamedSpellsEditorPage)
{
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    SpellbookTestBed spellbook;
    spellbook.answer({});
    spellbook.bed.backend.on("POST", "/spellbook", FakeBackend::Response::text(200, "<html>editor</html>"));

    // Started before the hand-off, as a running browser would be.
    QWebEngineView browser;
    // A desktop browser lets a local page post to the web: the engine's embedded default does not.
    browser.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    browser.resize(400, 300);
    browser.show();
    QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
    browser.setHtml(QStringLiteral("<html></html>"));
    ASSERT_TRUE(loaded.wait(30000));

    QByteArray handedPage;
    spellbook.workspace.whenFileOpened = [&](const QString& path) {
        QFile page(path);
        if (page.open(QIODevice::ReadOnly)) {
            handedPage = page.readAll();
        }
        browser.load(QUrl::fromLocalFile(path));
    };
    SpellbookViewModel model(nullptr, spellbook.services(spellbook.bed.backend.rootURL()));
    model.openSpellbookEditor(QStringLiteral("Q&A"));
    ASSERT_EQ(spellbook.workspace.openedFiles.size(), 1);
    const QString path = spellbook.workspace.openedFiles.first();
    EXPECT_FALSE(handedPage.isEmpty());

    ASSERT_TRUE(BackendTestBed::waitUntil([&] { return !spellbook.bed.requestsTo("/spellbook").isEmpty(); }, 20s));
    const FakeBackend::Request post = spellbook.bed.requestsTo("/spellbook").first();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/spellbook?name=Q%26A");
    EXPECT_EQ(post.body, "device_id=" + BackendTestBed::deviceId.toUtf8());
    EXPECT_FALSE(post.target.contains(BackendTestBed::deviceId.toUtf8()));

    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return !QFile::exists(path); }, 3s));
}
