#pragma once

#include <QString>
#include <QUrl>

// What the desktop session allows this application: reading and driving other applications
// ("accessibility") and reading the screen ("screen recording"). No question prompts the user.
class PermissionProbe {
public:
    // The production probe of this desktop session.
    static PermissionProbe& shared();

    virtual ~PermissionProbe() = default;

    virtual bool isAccessibilityGranted() = 0;
    virtual bool isScreenRecordingGranted() = 0;

    // Asks the session for the permission, or shows the user how to give it.
    virtual void requestAccessibility() = 0;
    virtual void requestScreenRecording() = 0;

    // The page that tells the user how to give the permissions.
    virtual QUrl helpPage() = 0;

    // Why a permission is missing, in words for the user; empty while it is granted.
    virtual QString accessibilityMissingReason() = 0;
    virtual QString screenRecordingMissingReason() = 0;
};
