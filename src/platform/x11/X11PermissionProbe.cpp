/*
 * Decides whether the session lets the application type, read text fields and read the screen, and
 * explains what is missing. The checks that return a reason do the work, and the yes-or-no answers
 * merely test whether that reason is empty, so the two cannot disagree. Both kinds of access first
 * pass the shared session check. Requests end at the help page when access is still missing.
 */
#include "X11PermissionProbe.h"

#include "XcbReply.h"

#include "core/RootOwned.h"
#include "platform/linux/DesktopWorkspace.h"

PermissionProbe& PermissionProbe::shared()
{
    return RootOwned<PermissionProbe>::shared();
}

X11PermissionProbe::X11PermissionProbe(X11Connection& connection, Accessibility& accessibility, QUrl helpPage)
    : m_x11(connection)
    , m_accessibility(accessibility)
    , m_helpPage(std::move(helpPage))
{
}

bool X11PermissionProbe::isAccessibilityGranted()
{
    return accessibilityMissingReason().isEmpty();
}

bool X11PermissionProbe::isScreenRecordingGranted()
{
    return screenRecordingMissingReason().isEmpty();
}

QString X11PermissionProbe::sessionMissingReason()
{
    // Tested before the connection, because a Wayland session can also offer an X display through
    // Xwayland, and connecting to it would prove nothing.
    if (X11Connection::isWaylandSession()) {
        return QStringLiteral("This is a Wayland session, which does not let applications read or type into "
                              "other applications' windows. Log in with an X11 (Xorg) session to use Quorbelle.");
    }
    if (!m_x11.isConnected()) {
        return QStringLiteral("Quorbelle could not connect to an X11 display.");
    }
    return QString();
}

QString X11PermissionProbe::accessibilityMissingReason()
{
    // The session comes first: the extension query below needs a working connection, and the first
    // obstacle found is the one reported.
    if (QString reason = sessionMissingReason(); !reason.isEmpty()) {
        return reason;
    }
    if (!m_x11.hasExtension("XTEST")) {
        return QStringLiteral("The X server lacks the XTEST extension, which typing into other applications needs.");
    }
    if (!m_accessibility.isTrusted()) {
        return QStringLiteral("The desktop's accessibility support (AT-SPI) is switched off, so Quorbelle cannot "
                              "read the focused text field. Turn on assistive technologies in the accessibility "
                              "settings, then restart the applications you use.");
    }
    return QString();
}

QString X11PermissionProbe::screenRecordingMissingReason()
{
    if (QString reason = sessionMissingReason(); !reason.isEmpty()) {
        return reason;
    }
    if (!canReadScreen()) {
        return QStringLiteral("The X server refused to let Quorbelle read the screen.");
    }
    return QString();
}

// Tries the real thing by fetching the single pixel at the root window's origin. Call it only once
// sessionMissingReason() is empty, as it uses the connection unchecked. With no error pointer
// passed, a refusal shows up only as a null reply.
bool X11PermissionProbe::canReadScreen()
{
    xcb_connection_t* c = m_x11.connection();
    XcbReply<xcb_get_image_reply_t> pixel(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_x11.root(), 0, 0, 1, 1, ~0u), nullptr));
    return pixel != nullptr;
}

void X11PermissionProbe::requestAccessibility()
{
    // The order matters: trust is requested only in a usable session, and the full check then runs
    // again because granted trust does not supply a missing XTEST.
    if (sessionMissingReason().isEmpty() && m_accessibility.requestTrust() && isAccessibilityGranted()) {
        return;
    }
    DesktopWorkspace().openUrl(m_helpPage);
}

void X11PermissionProbe::requestScreenRecording()
{
    // An X11 session has nothing to ask for: the screen is readable or it is not.
    if (!isScreenRecordingGranted()) {
        DesktopWorkspace().openUrl(m_helpPage);
    }
}
