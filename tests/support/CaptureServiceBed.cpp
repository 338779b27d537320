/*
 * Builds the capture service from the ports passed in, with fakes for the keyboard and the
 * pasteboard.
 */
#include "CaptureServiceBed.h"

CaptureServiceBed::Ports CaptureServiceBed::desktopPorts()
{
    return {WindowSystem::shared(), ScreenCapture::shared(), Accessibility::shared(), PrimarySelection::shared()};
}

// The manager is initialised last, since it takes references to the other members, which must
// exist by then.
CaptureServiceBed::CaptureServiceBed(Ports ports, Logger& logger, RecordingIndicator& recordingIndicator)
    : accessibilityManager(ports.accessibility, logger)
    , services(ports.windowSystem, logger)
    , manager(ScreenshotManager::Collaborators{
          ports.windowSystem, ports.screenCapture, ports.accessibility, accessibilityManager, ports.primarySelection,
          keyboard, pasteboard, recordingIndicator, logger, QString(), services.upload(), services.overlay})
{
}
