/*
 * Two flags answer for the two permissions, and a request only raises its counter: a test flips
 * the flag itself to play the user's consent.
 */
#pragma once

#include "platform/PermissionProbe.h"

// Permissions a test grants and revokes; requests are counted, never shown.
class FakePermissionProbe : public PermissionProbe {
public:
    bool accessibility = true;
    bool screenRecording = true;
    int accessibilityRequests = 0;
    int screenRecordingRequests = 0;
    // How often a permission question reached the probe.
    int questions = 0;

    // The comma counts the question first and then returns the flag. Both permissions share the
    // counter, so asking once for each gives 2.
    bool isAccessibilityGranted() override { return ++questions, accessibility; }
    bool isScreenRecordingGranted() override { return ++questions, screenRecording; }
    void requestAccessibility() override { ++accessibilityRequests; }
    void requestScreenRecording() override { ++screenRecordingRequests; }
    QUrl helpPage() override { return QUrl(QStringLiteral("https://example.com/help")); }
    QString accessibilityMissingReason() override
    {
        // Reads the flag directly, so asking for the reason does not count as a question.
        return accessibility ? QString() : QStringLiteral("accessibility is off");
    }
    QString screenRecordingMissingReason() override
    {
        return screenRecording ? QString() : QStringLiteral("screen reading is off");
    }
};
