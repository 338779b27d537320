/*
 * Lays out the what's-new notice: a title, a description with one link, and a Continue button. The
 * texts come from static functions that need no widget. A click on the link goes to the Workspace,
 * held by reference, and a click on Continue goes through handleContinue() to whatever the owner
 * has put in onContinue.
 */
#include "UpdateNoticeView.h"

#include "CopyableTextField.h"
#include "NoticeWindow.h"
#include "platform/Workspace.h"

#include <QVBoxLayout>

namespace {

constexpr int labelWidth = 380;

} // namespace

QString UpdateNoticeView::titleText(const QString& version)
{
    // An empty version and the word "Unknown" become one case, the generic welcome; "1.17" gives
    // "Welcome to Version 1.17 🎉".
    const QString known = version.isEmpty() ? QStringLiteral("Unknown") : version;
    if (known == QLatin1String("Unknown")) {
        return QStringLiteral("Welcome to Quorbelle 🎉");
    }
    return QStringLiteral("Welcome to Version ") + known + QStringLiteral(" 🎉");
}

QString UpdateNoticeView::descriptionText(const std::optional<QString>& agentKeys)
{
    // The words in linkedWords must stay in this text: the constructor passes both to
    // setTextWithLink() to make the link.
    return QStringLiteral(
               "What's New:\n\n🤖 Agent Mode - More capabilities to operate across your apps (and in the "
               "background)! "
               "Launch with %1.\n\n🔌 Quorbelle extensions - Connect to your Calendar, Spreadsheets, Slack, and "
               "more!\n\n\nVisit our Update Notice for the full details!")
        .arg(ShortcutTexts::inSentence(agentKeys));
}

// kTitleText is declared before the labels and so is initialised first, which lets m_titleLabel
// take its text from it.
UpdateNoticeView::UpdateNoticeView(const QString& version, const QUrl& releaseNotesURL, Workspace& workspace,
                                   const std::optional<QString>& agentKeys, QWidget* parent)
    : QWidget(parent)
    , kTitleText(titleText(version))
    , m_titleLabel(new CopyableTextField(kTitleText, this))
    , m_descriptionLabel(new CopyableTextField(QString(), this))
    , m_continueButton(NoticeWindow::makeButton(QStringLiteral("Continue"), QSize(120, 40),
                                                NoticeWindow::systemFont(16, QFont::DemiBold), this))
{
    m_titleLabel->setFont(NoticeWindow::systemFont(32, QFont::ExtraBold));
    QPalette titleColors = m_titleLabel->palette();
    titleColors.setColor(QPalette::WindowText, NoticeWindow::purple());
    m_titleLabel->setPalette(titleColors);
    m_titleLabel->setFixedWidth(labelWidth);

    m_descriptionLabel->setFont(NoticeWindow::systemFont(14, QFont::Normal));
    m_descriptionLabel->setTextWithLink(descriptionText(agentKeys), linkedWords, releaseNotesURL);
    m_descriptionLabel->setFixedWidth(labelWidth);
    // In strict mode a malformed link gives an invalid URL instead of a repaired guess.
    connect(m_descriptionLabel, &QLabel::linkActivated, this,
            [&workspace](const QString& link) { workspace.openUrl(QUrl(link, QUrl::StrictMode)); });

    // Wrapping labels at a fixed width ask their layout for one line's height: say how many they need.
    for (QLabel* label : {static_cast<QLabel*>(m_titleLabel), static_cast<QLabel*>(m_descriptionLabel)}) {
        // Font, text and width must be set by now, since the height is computed from them once;
        // changing one later calls for a new measurement.
        label->setMinimumHeight(label->heightForWidth(labelWidth));
    }

    connect(m_continueButton, &QPushButton::clicked, this, &UpdateNoticeView::handleContinue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 60, 60, 40);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel);
    layout->addSpacing(24);
    layout->addWidget(m_descriptionLabel);
    layout->addSpacing(32);
    layout->addWidget(m_continueButton, 0, Qt::AlignLeft);
    // Takes up spare height, so the content stays together at the top.
    layout->addStretch(1);
}

void UpdateNoticeView::handleContinue()
{
    // Looked up at the time of the click, so the owner may set it after construction or leave it
    // empty.
    if (onContinue) {
        onContinue();
    }
}
