#pragma once

#include "MagicCopyServices.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"

#include "capture/AccessibilityManager.h"
#include "capture/RecordingIndicator.h"
#include "capture/ScreenshotManager.h"

// A capture service over the given ports that neither types nor copies (its keyboard and
// pasteboard are fakes), uploading to the FakeBackend of its magic copy services.
class CaptureServiceBed {
public:
    struct Ports {
        WindowSystem& windowSystem;
        ScreenCapture& screenCapture;
        Accessibility& accessibility;
        PrimarySelection& primarySelection;
    };
    // The test display's own window system, captures, accessibility and highlighted text.
    static Ports desktopPorts();

    CaptureServiceBed(Ports ports, Logger& logger, RecordingIndicator& recordingIndicator);

    AccessibilityManager accessibilityManager;
    FakeKeyboard keyboard;
    FakePasteboard pasteboard;
    MagicCopyServices services;
    ScreenshotManager manager;
};
