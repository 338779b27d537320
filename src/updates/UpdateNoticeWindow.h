#pragma once

#include "NoticeWindow.h"
#include "platform/ShortcutText.h"

#include <QPointer>
#include <QUrl>
#include <functional>

class UpdateNoticeView;
class UserDefaults;
class Workspace;

// The what's-new notice: shown at launch until the user presses Continue, once per release
// (its user-default key names the release). At most one is on screen.
class UpdateNoticeWindow : public NoticeWindow {
    Q_OBJECT
public:
    static inline const QString completedKey = QStringLiteral("hasCompletedUpdateNotice_v1.16.1");
    static inline const QString windowTitleText = QStringLiteral("What's New in Quorbelle");

    struct Services {
        UserDefaults& defaults;
        Workspace& workspace;
        QUrl releaseNotesURL;
        // The running application's version; empty when it names none.
        QString version;
        // Names the Agent shortcut the notice mentions.
        ShortcutText shortcutText = {};
    };

    // Shows the notice unless it was completed; `completion` runs at once when it was, else after
    // Continue. The window comes on screen after this returns.
    static void showIfNeeded(std::function<void()> completion = {});
    static void showIfNeeded(const Services& services, std::function<void()> completion = {});
    // The notice on screen, if any.
    static UpdateNoticeWindow* current();

    UpdateNoticeView* updateNoticeView() const { return m_updateNoticeView; }
    std::function<void()> onNoticeComplete;

    // Brings the window to the user once the event loop turns (hides QWidget::show on purpose:
    // only showIfNeeded calls it).
    void show();

private:
    explicit UpdateNoticeWindow(const Services& services);
    static QPointer<UpdateNoticeWindow>& currentWindow();
    static void continueHandler(const QPointer<UpdateNoticeWindow>& window);

    Services m_services;
    UpdateNoticeView* m_updateNoticeView = nullptr;
};
