#pragma once

#include "platform/RunningApplication.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// What a queued result pastes: text (which may hold HTML) or a PNG image as base64 text.
struct PasteContent {
    enum class Kind { text, image };
    Kind kind = Kind::text;
    QString value;

    static PasteContent text(QString text) { return {Kind::text, std::move(text)}; }
    static PasteContent image(QString base64) { return {Kind::image, std::move(base64)}; }
    bool isImage() const { return kind == Kind::image; }
};

enum class PasteStatus {
    // Tracked; the result has not come yet.
    pending,
    ready,
};

// One entry of the result queue.
struct PasteData {
    PasteContent content;
    // The application to paste into; absent when it could not be found.
    std::optional<RunningApplication> targetApp;
    PasteStatus status = PasteStatus::pending;
    // The short label of the row.
    std::optional<QString> hint;

    // The window to paste into; absent for a result nobody asked for, which goes to its
    // application's front window.
    std::optional<quint64> targetWindow;
    // The two parts of the entry's key.
    QString bundlePart;
    QString titlePart;
    // Tells this entry from a later one under the same key.
    quint64 serial = 0;
    // The paste request that made the entry; absent for a result nobody asked for.
    std::optional<quint64> requestId;
    // A paste of this entry is under way: further paste requests for it are ignored.
    bool inFlight = false;

    bool isReady() const { return status == PasteStatus::ready; }
};
