/*
 * Checks that the probe's answers follow the state of the session at the time of asking. The first
 * test switches the accessibility bus off and lets the probe switch it on again, the second makes
 * the session look like Wayland. Both change state that outlasts the test, and put it back at
 * their end.
 */
#include "AccessibilityBus.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11PermissionProbe.h"

#include <gtest/gtest.h>

TEST(X11PermissionProbe, AccessibilityFollowsTheAccessibilityBusAndRequestingSwitchesItOn)
{
    X11Accessibility accessibility;
    X11PermissionProbe probe(X11Connection::shared(), accessibility, QUrl(QStringLiteral("https://example.com/help")));
    EXPECT_TRUE(probe.isAccessibilityGranted());
    EXPECT_TRUE(probe.isScreenRecordingGranted());
    EXPECT_TRUE(probe.accessibilityMissingReason().isEmpty());

    setAccessibilityBusEnabled(false);
    EXPECT_FALSE(probe.isAccessibilityGranted());
    EXPECT_TRUE(probe.accessibilityMissingReason().contains(QStringLiteral("AT-SPI")));
    // Screen recording does not hang on the accessibility bus, so it stays granted while the bus
    // is off.
    EXPECT_TRUE(probe.isScreenRecordingGranted());

    probe.requestAccessibility();
    EXPECT_TRUE(probe.isAccessibilityGranted());
    setAccessibilityBusEnabled(true);
}

TEST(X11PermissionProbe, NothingIsGrantedInAWaylandSession)
{
    // Set before the connection and the probe are made, so both are built in a session that says
    // it is Wayland.
    qputenv("XDG_SESSION_TYPE", "wayland");
    X11Accessibility accessibility;
    X11Connection connection(X11Connection::sessionDisplayName());
    X11PermissionProbe probe(connection, accessibility, QUrl(QStringLiteral("https://example.com/help")));
    const bool accessibilityGranted = probe.isAccessibilityGranted();
    const bool screenGranted = probe.isScreenRecordingGranted();
    const QString reason = probe.screenRecordingMissingReason();
    // The answers are gathered first and checked only after the variable is back, so a failing
    // check cannot leave later tests in a Wayland session.
    qputenv("XDG_SESSION_TYPE", "x11");

    EXPECT_FALSE(accessibilityGranted);
    EXPECT_FALSE(screenGranted);
    EXPECT_TRUE(reason.contains(QStringLiteral("Wayland")));
}
