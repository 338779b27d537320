/*
 * Runs whole copies through the capture manager against a fake backend and fake keyboard, screen
 * and window sources, then checks what was filed, uploaded, shown and reported. A test starts a
 * session, arranges a selection or a fault, calls copy() and reads the recorded requests, toasts
 * and files. Selected text takes the text path; without it the front window is captured as a PNG,
 * and the scrolling variant is driven through the buttons of its overlay. Requests, toasts and the
 * notification count pile up within a test, so later steps in the same test count on top of
 * earlier ones unless they are cleared.
 */
#include "CaptureFixture.h"
#include "FileSizeLimit.h"
#include "MultipartParts.h"
#include "QtPrinters.h"
#include "UnixMode.h"

#include "capture/CaptureOverlayWindow.h"
#include "core/NotificationNames.h"
#include "core/QuorbellePaths.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

using Response = FakeBackend::Response;

namespace {

const QByteArray kAnalysisRoute = "/api/v1/analysis/screenshot";

QByteArray analysisAnswer(const QString& sessionId)
{
    // The count of 1 is not filler: the first test expects the current session to hold it after
    // the upload. Only the session identifier varies.
    return QStringLiteral(R"({"request_id": "req-9", "session": {"session_id": "%1", "alias": null,
        "created_at": "2025-03-01T12:00:00Z", "screenshot_count": 1, "content_paths": []}})")
        .arg(sessionId)
        .toUtf8();
}

PasteboardSnapshot textOnly(const QString& text)
{
    return PasteboardSnapshot{{{QStringLiteral("text/plain"), text.toUtf8()}}};
}

using Upload = ReceivedUpload;

// Gives each test an editor in front, a backend that answers the analysis route for session s-1,
// and a count of the screenshot notifications. A test that needs another answer registers the same
// route again before it copies.
class MagicCopyTest : public CaptureFixture {
protected:
    MagicCopyTest()
    {
        putEditorInFront();
        services.bed.backend.on("POST", kAnalysisRoute, Response::json(200, analysisAnswer(QStringLiteral("s-1"))));
        services.notifications.observe(NotificationNames::screenshotTaken, &context,
                                       [this](const QVariantMap&) { ++screenshotsTaken; });
    }

    void copy(bool activeWindowOnly = true, const WindowInfo& windowInfo = {})
    {
        // Blocks until the copy's coroutine has ended while events keep being handled. The report
        // of the copy may reach the backend later than that, which is why tests wait for it
        // separately.
        QCoro::waitFor(manager.magicCopy(activeWindowOnly, windowInfo, false));
    }

    QList<Upload> uploads() const
    {
        // Built afresh from the requests the backend holds, so it covers everything since the last
        // clearRequests(), not just the latest copy.
        QList<Upload> found;
        for (const FakeBackend::Request& request : services.bed.requestsTo(kAnalysisRoute)) {
            found.append(Upload(request));
        }
        return found;
    }

    // The properties of the "enriched_copy" events sent so far.
    QList<QJsonObject> copyEvents() const
    {
        QList<QJsonObject> events;
        for (const FakeBackend::Request& request : services.bed.requestsTo("/capture/")) {
            const QJsonObject event = QJsonDocument::fromJson(request.body).object();
            // The route is matched by a common part, so other events sent there are passed over.
            if (event.value(QStringLiteral("event")).toString() == QLatin1String("enriched_copy")) {
                events.append(event.value(QStringLiteral("properties")).toObject());
            }
        }
        return events;
    }

    // The scrolling copy opens its overlay once the selection has been read.
    bool overlayOpens()
    {
        return BackendTestBed::waitUntil([&] { return !manager.activeOverlayWindow.isNull(); });
    }

    bool waitForCopyEvents(qsizetype count)
    {
        // The count is a total since the requests were last cleared. A test that copies again
        // without clearing has to ask for a higher number, or the wait ends at once on the old
        // event.
        return BackendTestBed::waitUntil([&] { return copyEvents().size() >= count; });
    }

    // Files are listed whatever their name or type, so a leftover of a broken write would show up
    // as well.
    QStringList captureFiles() const { return QDir(QuorbellePaths::screenshots()).entryList(QDir::Files, QDir::Name); }

    QObject context;
    int screenshotsTaken = 0;
};

} // namespace

TEST_F(MagicCopyTest, SelectedTextIsFiledUploadedAndReportedInTheCopysSession)
{
    services.startSession(QStringLiteral("s-1"));
    // The spaces and the newline around the words must be gone in the file and in the upload
    // alike.
    keyboard.selection = textOnly(QStringLiteral("  the chosen words\n"));

    // One key clashes with what the copy reads from the window itself and one does not: appName
    // must be replaced by the fresh value, while source must survive the merge.
    copy(true, {{QStringLiteral("appName"), QStringLiteral("from the caller")},
                {QStringLiteral("source"), QStringLiteral("shortcut")}});

    const QList<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    const Upload& upload = sent[0];
    EXPECT_FALSE(upload.parts.contains("screenshot")) << "text sends no file content";
    EXPECT_EQ(upload.text("session_id"), QStringLiteral("s-1"));
    EXPECT_EQ(upload.text("device_id"), BackendTestBed::deviceId);
    const QString path = upload.text("path");
    // The file name starts with the session the copy belongs to, followed by a mark for text.
    EXPECT_TRUE(path.startsWith(QuorbellePaths::screenshots() + QStringLiteral("/s-1_text_")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the chosen words"));
    // Selected text may be private, so only the owner can read or write the file.
    EXPECT_EQ(unixMode(path), 0600);

    EXPECT_EQ(upload.metadata().value(QStringLiteral("selectedText")).toString(), QStringLiteral("the chosen words"));
    const QJsonObject windowInfo = upload.windowInfo();
    EXPECT_EQ(windowInfo.value(QStringLiteral("appName")).toString(), QStringLiteral("Editor")) << "fresh value wins";
    EXPECT_EQ(windowInfo.value(QStringLiteral("source")).toString(), QStringLiteral("shortcut"));
    EXPECT_EQ(windowInfo.value(QStringLiteral("windowTitle")).toString(), QStringLiteral("Document"));
    EXPECT_TRUE(screenCapture.requests.isEmpty()) << "no capture for a text copy";

    ASSERT_TRUE(waitForCopyEvents(1));
    const QJsonObject event = copyEvents().first();
    EXPECT_EQ(event.value(QStringLiteral("request_id")).toString(), QStringLiteral("req-9"));
    EXPECT_EQ(event.value(QStringLiteral("app_name")).toString(), QStringLiteral("Editor"));
    // The local session did not count this copy to 1 by itself as far as the test is concerned;
    // the number is the one in analysisAnswer().
    EXPECT_EQ(services.sessions.currentSession()->screenshotCount, 1) << "the backend's session is taken";
    EXPECT_TRUE(services.sessions.hasRecordedActivity());
    EXPECT_EQ(screenshotsTaken, 1);
    EXPECT_TRUE(services.toasts.toasts().isEmpty());
}

TEST_F(MagicCopyTest, WithoutASelectionTheFrontWindowIsCapturedAsPNG)
{
    services.startSession(QStringLiteral("s-1"));
    const struct {
        const char* name;
        std::function<void()> arrange;
        // Whether the copy is expected to try reading the selection at all. An excluded
        // application must be left alone, even though it has text selected.
        bool selectionRead;
    } cases[] = {
        {"a selection of only spaces and newlines", [&] { keyboard.selection = textOnly(QStringLiteral(" \n\t ")); },
         true},
        {"an excluded application",
         [&] {
             keyboard.selection = textOnly(QStringLiteral("files in a file manager"));
             // The changed editor stays in front for the rest of the test, so this case has to
             // come last.
             editor.bundleIdentifier = QStringLiteral("org.gnome.Nautilus");
             windowSystem.frontmost = editor;
         },
         false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // All cases share one fixture. Without these resets, the upload and the key events of the
        // first case would be counted in the second.
        services.bed.backend.clearRequests();
        keyboard.events.clear();
        primarySelection.reads = 0;
        testCase.arrange();

        copy();

        const QList<Upload> sent = uploads();
        ASSERT_EQ(sent.size(), 1);
        const QByteArray png = sent[0].parts.value("screenshot").value;
        EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(300, 250));
        EXPECT_TRUE(sent[0].text("path").endsWith(QStringLiteral(".png")));
        EXPECT_FALSE(sent[0].metadata().contains(QStringLiteral("selectedText")));
        // A selection can be read by sending keys or from the primary selection, and either
        // counts. Comparing with the flag also proves the opposite: for the excluded application,
        // neither may have happened.
        EXPECT_EQ(!keyboard.events.isEmpty() || primarySelection.reads > 0, testCase.selectionRead);
    }
}

// The steps build on each other and are not independent. The toasts run 1, 1, 2, 3 and the
// notifications 0, 0, 1, 2, so adding or moving a step shifts the numbers below it.
TEST_F(MagicCopyTest, CopiesThatEndEarlyOrFailSayWhatTheyShould)
{
    // No session: a toast and nothing else.
    copy();
    EXPECT_EQ(services.toasts.toasts(), QList<RecordingToastPresenter::Toast>(
                                            {{QStringLiteral("Error: No active session"), ToastKind::error, 5}}));
    EXPECT_TRUE(screenCapture.requests.isEmpty());
    EXPECT_EQ(screenshotsTaken, 0);

    // No image: a silent end.
    services.startSession(QStringLiteral("s-1"));
    screenCapture.fail = true;
    copy();
    EXPECT_TRUE(uploads().isEmpty());
    EXPECT_TRUE(services.overlay.panels().isEmpty()) << "no panel";
    EXPECT_EQ(screenshotsTaken, 0);
    // Still the one toast from the copy without a session; a capture that yields no image adds
    // none.
    EXPECT_EQ(services.toasts.toasts().size(), 1);
    screenCapture.fail = false;

    // The upload fails: the copy still finishes, without a request identifier.
    services.bed.backend.on("POST", kAnalysisRoute, Response::json(500, R"({"detail": "down"})"));
    copy();
    // Nothing was cleared before this, so the 1 also confirms that the two earlier copies sent no
    // upload.
    EXPECT_EQ(uploads().size(), 1);
    EXPECT_EQ(services.toasts.toasts().last().message,
              QStringLiteral("Failed to process screenshot. Please try again."));
    EXPECT_EQ(screenshotsTaken, 1);
    ASSERT_TRUE(waitForCopyEvents(1));
    // The identifier comes from the backend's answer, and the 500 answer carries none. The key
    // must then be absent, not empty.
    EXPECT_FALSE(copyEvents().last().contains(QStringLiteral("request_id")));

    // The image cannot be saved: a toast, no request, and still the finish.
    services.bed.backend.clearRequests();
    // Putting a file in the folder's place makes every save below it fail, and unlike removed
    // permissions this also works for a privileged user.
    ASSERT_TRUE(QDir(QuorbellePaths::screenshots()).removeRecursively());
    QFile blocker(QuorbellePaths::screenshots());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    blocker.close();
    copy();
    EXPECT_TRUE(uploads().isEmpty());
    // One toast each for the missing session, the failed upload and the failed save.
    EXPECT_EQ(services.toasts.toasts().size(), 3);
    EXPECT_EQ(services.toasts.toasts().last().message,
              QStringLiteral("Failed to process screenshot. Please try again."));
    EXPECT_EQ(screenshotsTaken, 2);
    // Waiting for 1 is right here because the requests were cleared above; the event of the failed
    // upload is no longer among them.
    ASSERT_TRUE(waitForCopyEvents(1));
    EXPECT_TRUE(copyEvents().last().value(QStringLiteral("processing_duration")).isDouble());
}

TEST_F(MagicCopyTest, AFullDiskEndsInTheFailurePathAndNoEmptyCaptureIsUploaded)
{
    services.startSession(QStringLiteral("s-1"));
    const struct {
        const char* name;
        QString selection;
        // An image that cannot be saved stops the upload, whereas text is sent inside the
        // request's metadata and so does not depend on its file.
        int uploads;
    } cases[] = {
        {"image: not uploaded", QString(), 0},
        {"text: the selection goes without a path", QString(200, QLatin1Char('w')), 1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        services.bed.backend.clearRequests();
        // Toasts are not cleared between cases, so the earlier ones are skipped by position.
        const qsizetype toastsBefore = services.toasts.toasts().size();
        keyboard.selection = textOnly(testCase.selection);

        // The limit is far too small for the PNG and for the 200 letters, so the file can be
        // created but not written in full. That differs from the tests where the folder itself is
        // blocked.
        whileFilesAreLimitedTo(16, [&] { copy(); });

        const QList<Upload> sent = uploads();
        ASSERT_EQ(sent.size(), testCase.uploads);
        const QList<RecordingToastPresenter::Toast> toasts = services.toasts.toasts().mid(toastsBefore);
        if (testCase.uploads == 0) {
            ASSERT_EQ(toasts.size(), 1);
            EXPECT_EQ(toasts[0].message, QStringLiteral("Failed to process screenshot. Please try again."));
        } else {
            EXPECT_TRUE(toasts.isEmpty());
            EXPECT_EQ(sent[0].text("path"), QString());
            EXPECT_EQ(sent[0].metadata().value(QStringLiteral("selectedText")).toString(), testCase.selection);
        }
        // A file that was begun must be removed again once its write fails.
        EXPECT_TRUE(captureFiles().isEmpty()) << "no empty or cut-off capture is left";
    }
}

TEST_F(MagicCopyTest, UnsavedTextStillUploadsTheSelectionWithoutAPath)
{
    services.startSession(QStringLiteral("s-1"));
    // The same blocked folder as in the failure test, but here with text selected, so the upload
    // must go out regardless.
    ASSERT_TRUE(QDir(QuorbellePaths::screenshots()).removeRecursively());
    QFile blocker(QuorbellePaths::screenshots());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    keyboard.selection = textOnly(QStringLiteral("kept anyway"));

    copy();

    const QList<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].text("path"), QString());
    EXPECT_EQ(sent[0].metadata().value(QStringLiteral("selectedText")).toString(), QStringLiteral("kept anyway"));
    EXPECT_TRUE(logged(QStringLiteral("Processing screenshot context without a local path.")));
}

TEST_F(MagicCopyTest, ASessionSwitchDuringTheCopyStillFilesAndUploadsIntoTheCopysSession)
{
    // The session started last is the current one, so the copy begins in s-1 while s-2 exists to
    // be switched to.
    services.startSession(QStringLiteral("s-2"));
    services.startSession(QStringLiteral("s-1"));
    keyboard.selection = textOnly(QStringLiteral("words"));
    // The switch happens in the middle of the copy, while the selection is being read. The copy
    // must therefore hold on to the session it began with instead of asking for the current one
    // again later.
    keyboard.whileCopying = [&] { services.sessions.switchToSession(QStringLiteral("s-2")); };

    copy();

    ASSERT_EQ(uploads().size(), 1);
    EXPECT_EQ(uploads()[0].text("session_id"), QStringLiteral("s-1"));
    EXPECT_TRUE(uploads()[0].text("path").contains(QStringLiteral("/s-1_text_")));
    // The answer for s-1 must not pull the user back out of the session chosen meanwhile.
    EXPECT_EQ(services.sessions.currentSession()->sessionId, QStringLiteral("s-2"));
}

TEST_F(MagicCopyTest, TheProcessingPanelShowsDuringTheUploadAndGoesAfterwards)
{
    services.startSession(QStringLiteral("s-1"));
    QList<QUuid> shownDuringUpload;
    services.bed.backend.on("POST", kAnalysisRoute, [&](const FakeBackend::Request&) {
        // The panels are noted while the request is being answered, the one moment at which the
        // upload is certain to be under way; after copy() they may be gone.
        shownDuringUpload = services.overlay.panels().keys();
        return Response::json(200, analysisAnswer(QStringLiteral("s-1")));
    });

    copy();

    EXPECT_EQ(shownDuringUpload.size(), 1);
    // The panel may outlast the copy for a moment, so its removal is waited for, not checked at
    // once.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return services.overlay.panels().isEmpty(); }));
    EXPECT_EQ(services.sound.played.size(), 1);
}

TEST_F(MagicCopyTest, TheScrollingCopyFilesTheStitchedFramesOrEndsSilentlyWhenClosed)
{
    services.startSession(QStringLiteral("s-1"));

    // Closed: nothing is filed, sent or reported, and no overlay is left.
    QCoro::Task<> closed = manager.magicCopy(false, {}, true);
    // The copy is left running and not waited for yet: it ends only after a button is pressed, and
    // the overlay must exist before there is a button to press.
    ASSERT_TRUE(overlayOpens());
    manager.activeOverlayWindow->closeButton()->click();
    QCoro::waitFor(std::move(closed));
    EXPECT_FALSE(manager.activeOverlayWindow);
    EXPECT_TRUE(uploads().isEmpty());
    EXPECT_TRUE(captureFiles().isEmpty());
    EXPECT_EQ(screenshotsTaken, 0);

    // Two frames and Finish: one tall PNG, sent with an empty window record.
    QCoro::Task<> finished = manager.magicCopy(false, {}, true);
    ASSERT_TRUE(overlayOpens());
    manager.activeOverlayWindow->startButton()->click();
    manager.activeOverlayWindow->startButton()->click();
    manager.activeOverlayWindow->stopButton()->click();
    QCoro::waitFor(std::move(finished));

    EXPECT_FALSE(manager.activeOverlayWindow);
    const QList<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    // Two frames of 300 by 250 stacked give 300 by 500.
    EXPECT_EQ(QImage::fromData(sent[0].parts.value("screenshot").value, "PNG").size(), QSize(300, 500));
    EXPECT_TRUE(sent[0].text("path").endsWith(QStringLiteral(".png")));
    // The record travels as JSON text, so having no window details reads as a pair of braces, not
    // as a missing key.
    EXPECT_EQ(sent[0].metadata().value(QStringLiteral("window_info")).toString(), QStringLiteral("{}"));
    EXPECT_EQ(screenshotsTaken, 1);
}
