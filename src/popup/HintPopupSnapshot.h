#pragma once

#include "popup/ChatTurn.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The conversation of a closed popup, kept so that reopening it without a reset (or the restore
// button) brings the thread back as it was.
struct HintPopupSnapshot {
    QString hintInput;
    std::optional<QString> selectedText;
    QList<ChatTurn> turns;
    std::optional<QString> initialUserSelection;
    std::optional<QString> originatingAppName;
    std::optional<QString> originatingAppBundleId;
    std::optional<QString> originatingAppUrl;
    QStringList contextPaths;
    bool isPreviewEnabled = false;
    QSet<QString> selectedContextPaths;
    std::optional<QString> lastGeneratedAppName;
    std::optional<QString> lastGeneratedAppUrl;
    std::optional<QString> lastGeneratedAppBundleId;
    std::optional<QString> currentAgentRequestId;
};
