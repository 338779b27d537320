#pragma once

#include <QString>

// The names of the notifications components post to each other.
namespace NotificationNames {

inline const QString apiConnectionStatusDidChange = QStringLiteral("APIConnectionStatusDidChange");
inline const QString authStatusDidChange = QStringLiteral("AuthStatusDidChange");
inline const QString permissionsStatusDidChange = QStringLiteral("PermissionsStatusDidChange");
inline const QString sessionDidChange = QStringLiteral("SessionDidChange");
inline const QString screenshotTaken = QStringLiteral("ScreenshotTaken");
inline const QString screenshotCountDidChange = QStringLiteral("ScreenshotCountDidChange");
inline const QString magicPasteModelDidChange =
    QStringLiteral("HintPopupViewModel.magicPasteModelDidChangeNotification");
// After each successful enriched paste; nothing observes it.
inline const QString enrichedPasteCompleted = QStringLiteral("EnrichedPasteCompleted");
inline const QString shortcutsDidChange = QStringLiteral("QuorbelleShortcutsDidChange");

} // namespace NotificationNames
