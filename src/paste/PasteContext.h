#pragma once

#include "capture/AccessibilityInfo.h"
#include "capture/WindowInfo.h"
#include "platform/RunningApplication.h"

#include <QFuture>
#include <QString>
#include <optional>

// `key` of a record when its value is text; a value of another type counts as absent.
std::optional<QString> textValue(const QVariantMap& record, const QString& key);

// The front application and its window as one paste found them at its start.
struct PasteContext {
    RunningApplication targetApp;
    WindowInfo activeWindowInfo;
    // Whether the front application shows a spreadsheet with several cells selected: then Return
    // tokens move to the next cell (Tab) instead.
    bool isTableAppWithMultipleSelection = false;
    // The record's "bundleIdentifier" when it is text.
    std::optional<QString> bundleId;
    // The record's accessibility "browser_url" when it is text.
    std::optional<QString> browserUrl;
    // The window that had the keyboard focus: keys go only there.
    std::optional<quint64> targetWindow;
    // The record still lacks its "accessibilityData": read while the paste takes its captures,
    // where it costs the user no time.
    std::optional<QFuture<std::optional<AccessibilityInfo>>> accessibilityRead;

    // The record's "windowTitle" and "appName" when they are text.
    std::optional<QString> windowTitle() const;
    std::optional<QString> appName() const;
    // Whether the Tab key moves the focus on from the field instead of writing a tab there: in a
    // browser, whose pages pass it from field to field, and in a one-line field or a combo box.
    // Editors and terminals take it as text.
    bool tabKeyMovesFocus() const;
};
