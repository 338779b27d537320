#pragma once

#include "X11Connection.h"
#include "platform/Accessibility.h"
#include "platform/PermissionProbe.h"

// What an X11 session allows: "accessibility" needs the XTEST extension (typing into other
// applications) and the accessibility bus switched on (reading them); "screen recording" needs an
// X11 session whose screen can be read. A Wayland session allows neither to ordinary clients.
class X11PermissionProbe : public PermissionProbe {
public:
    X11PermissionProbe(X11Connection& connection, Accessibility& accessibility, QUrl helpPage);

    bool isAccessibilityGranted() override;
    bool isScreenRecordingGranted() override;
    void requestAccessibility() override;
    void requestScreenRecording() override;
    QUrl helpPage() override { return m_helpPage; }
    QString accessibilityMissingReason() override;
    QString screenRecordingMissingReason() override;

private:
    QString sessionMissingReason();
    bool canReadScreen();

    X11Connection& m_x11;
    Accessibility& m_accessibility;
    QUrl m_helpPage;
};
