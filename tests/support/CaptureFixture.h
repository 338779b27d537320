/*
 * Wires a real ScreenshotManager and AccessibilityManager to fake ports, so a test sets up the
 * desktop through the fakes, runs a capture and checks the outcome in them or in the log.
 * CopyingKeyboard closes the loop for copying: a press of C puts the prepared selection on the
 * same fake pasteboard the manager reads. The members hold references to one another, so their
 * order of declaration is also the order in which they have to be built.
 */
#pragma once

#include "CapturedLog.h"
#include "MagicCopyServices.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePrimarySelection.h"
#include "fakes/FakeScreenCapture.h"
#include "fakes/FakeWindowSystem.h"

#include "capture/AccessibilityManager.h"
#include "capture/ScreenshotManager.h"
#include "core/Logger.h"

#include <functional>
#include <gtest/gtest.h>

// A keyboard whose copy chord makes the "front application" copy `selection` (when set).
class CopyingKeyboard : public FakeKeyboard {
public:
    explicit CopyingKeyboard(FakePasteboard& pasteboard)
        : m_pasteboard(pasteboard)
    {
    }

    std::optional<PasteboardSnapshot> selection;
    // Runs as the copy chord goes down, while the reader waits for the copy.
    std::function<void()> whileCopying;

    QCoro::Task<bool> keyDown(KeyAction action) override
    {
        // The base class handles the key first; the copy follows before the caller resumes, so the
        // caller finds the pasteboard already changed.
        const bool posted = co_await FakeKeyboard::keyDown(action);
        // Only the key is compared, not its modifiers. With no selection set nothing is copied, as
        // when the application has nothing selected.
        if (selection && action.key == Qt::Key_C) {
            m_pasteboard.copyFromOtherApplication(*selection);
        }
        // Comes after the copy, so the callback sees the new pasteboard and can still change it
        // before the reader goes on.
        if (whileCopying && action.key == Qt::Key_C) {
            whileCopying();
        }
        co_return posted;
    }

private:
    FakePasteboard& m_pasteboard;
};

// A capture service over fakes, logging verbosely into the test's home.
class CaptureFixture : public ::testing::Test {
protected:
    // The log's lines from their message on (after "function: ").
    QStringList logMessages()
    {
        QStringList messages;
        for (const QString& line : log.lines()) {
            // The first "): " ends the function's name: a line ending in "start(): Ready" gives
            // "Ready". Lines without it are left out.
            const qsizetype separator = line.indexOf(QStringLiteral("): "));
            if (separator >= 0) {
                messages.append(line.mid(separator + 3));
            }
        }
        return messages;
    }

    // Matches a whole message, not a part of one.
    bool logged(const QString& message) { return logMessages().contains(message); }

    // The editor in front with its one window, "Document" (5).
    void putEditorInFront()
    {
        windowSystem.frontmost = editor;
        windowSystem.windows = QList<WindowDescription>{
            FakeWindowSystem::normalWindow(editor, 5, QRect(10, 20, 300, 250), QStringLiteral("Document"))};
    }

    static RunningApplication application(qint64 pid, const QString& name, const QString& identifier)
    {
        RunningApplication app;
        app.processIdentifier = pid;
        app.localizedName = name;
        app.bundleIdentifier = identifier;
        app.isActive = true;
        return app;
    }

    // Declared first, because `logger` and the members that log refer to it.
    CapturedLog log;
    Logger& logger = log.logger();
    RunningApplication editor = application(42, QStringLiteral("Editor"), QStringLiteral("org.example.Editor"));
    FakeWindowSystem windowSystem;
    FakeScreenCapture screenCapture;
    FakeAccessibility accessibility;
    AccessibilityManager accessibilityManager{accessibility, logger};
    FakePrimarySelection primarySelection;
    FakePasteboard pasteboard;
    CopyingKeyboard keyboard{pasteboard};
    RecordingIndicator recordingIndicator;
    MagicCopyServices services{windowSystem, logger};
    // Stays last: it is handed references to the members above, and being destroyed first it never
    // outlives them.
    ScreenshotManager manager{ScreenshotManager::Collaborators{
        windowSystem, screenCapture, accessibility, accessibilityManager, primarySelection, keyboard, pasteboard,
        recordingIndicator, logger, QStringLiteral("https://sheets.example.com/spreadsheets/"), services.upload(),
        services.overlay}};
};
