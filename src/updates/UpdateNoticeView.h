#pragma once

#include "platform/ShortcutText.h"
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class CopyableTextField;
class QPushButton;
class Workspace;

// The what's-new notice's content: a welcome title for the running version, the fixed list of
// what is new with "Update Notice" linked to the release notes, and Continue.
class UpdateNoticeView : public QWidget {
    Q_OBJECT
public:
    // What's new, naming the Agent shortcut by `agentKeys`.
    static QString descriptionText(const std::optional<QString>& agentKeys);
    static inline const QString linkedWords = QStringLiteral("Update Notice");

    // The title for a version: a generic welcome when it is empty or "Unknown".
    static QString titleText(const QString& version);

    // `version` is the running application's; links open through `workspace`; `agentKeys` are the
    // Agent shortcut's keys.
    UpdateNoticeView(const QString& version, const QUrl& releaseNotesURL, Workspace& workspace,
                     const std::optional<QString>& agentKeys, QWidget* parent = nullptr);

    const QString kTitleText;
    CopyableTextField* titleLabel() const { return m_titleLabel; }
    CopyableTextField* descriptionLabel() const { return m_descriptionLabel; }
    QPushButton* continueButton() const { return m_continueButton; }

    std::function<void()> onContinue;

    void handleContinue();

private:
    CopyableTextField* m_titleLabel;
    CopyableTextField* m_descriptionLabel;
    QPushButton* m_continueButton;
};
