#pragma once

#include "BackendTestBed.h"
#include "fakes/FakeSound.h"
#include "fakes/RecordingToastPresenter.h"

#include "capture/CaptureUpload.h"
#include "capture/ScreenshotProcessingOverlay.h"
#include "capture/SessionManager.h"
#include "core/ConfigManager.h"
#include "core/NotificationCenter.h"
#include "core/ResourceManager.h"

class WindowSystem;

// What a capture service reaches for magic copy besides the captures: the FakeBackend's client and
// analytics, a session store, the configuration, toasts, notifications and a processing overlay
// whose sound is a fake. The overlay finds the project's own resources. Everything but the
// backend client logs to `logger`.
struct MagicCopyServices {
    MagicCopyServices(WindowSystem& windowSystem, Logger& logger);

    CaptureUpload::Collaborators upload();

    // The front of the FakeBackend's session list: creation answers a session with this id.
    void answerSessions(const QString& sessionId);
    // Makes a new session with this id current.
    void startSession(const QString& sessionId);

    BackendTestBed bed;
    Logger& logger;
    NotificationCenter notifications;
    RecordingToastPresenter toasts;
    SessionManager sessions{*bed.client, *bed.analytics, notifications, toasts, logger};
    // The configuration's own toasts ("Settings saved successfully") are not the copy's.
    RecordingToastPresenter configToasts;
    ConfigManager config;
    ResourceManager resources;
    FakeSound sound;
    ScreenshotProcessingOverlay overlay;
};
