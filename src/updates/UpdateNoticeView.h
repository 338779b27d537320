#pragma once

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
    static inline const QString kDescriptionText = QStringLiteral(
        "What's New:\n\n🤖 Agent Mode - More capabilities to operate across your apps (and in the background)! "
        "Launch with Alt+I.\n\n🔌 Quorbelle extensions - Connect to your Calendar, Spreadsheets, Slack, and "
        "more!\n\n\nVisit our Update Notice for the full details!");
    static inline const QString linkedWords = QStringLiteral("Update Notice");

    // The title for a version: a generic welcome when it is empty or "Unknown".
    static QString titleText(const QString& version);

    // `version` is the running application's; links open through `workspace`.
    UpdateNoticeView(const QString& version, const QUrl& releaseNotesURL, Workspace& workspace,
                     QWidget* parent = nullptr);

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
