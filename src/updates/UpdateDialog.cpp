/*
 * Builds the window that offers a newer version and turns what the user does with it into a single
 * answer. The three buttons and reject() all lead to answer(), which emits answered() the first
 * time and then ends the dialog. The release notes sit in a ReleaseNotesBrowser, which passes
 * clicked links to the Workspace instead of following them. The Workspace is held by reference in
 * that connection, so it must outlive the dialog.
 */
#include "UpdateDialog.h"

#include "platform/InertTextDocument.h"
#include "platform/PictureBound.h"
#include "platform/Workspace.h"
#include "ui/PlainToolTip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

ReleaseNotesBrowser::ReleaseNotesBrowser(Workspace& workspace, QWidget* parent)
    : QTextBrowser(parent)
{
    // In place before the dialog fills in the notes, so their markup is parsed into this document
    // from the start.
    setDocument(new InertTextDocument(this));
    // The view still emits anchorClicked with this off but no longer navigates, which leaves the
    // connection below as the way out for a link.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [&workspace](const QUrl& url) { workspace.openUrl(url); });
}

bool ReleaseNotesBrowser::event(QEvent* event)
{
    // Qt would show the title as rich text, in a label whose own document reads the files that
    // markup names.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The event's position counts from the browser's own corner, while cursorForPosition()
        // expects viewport coordinates.
        const QString title = cursorForPosition(viewport()->mapFrom(this, help->pos())).charFormat().toolTip();
        if (title.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(title), this);
        }
        // Handled even without a title, so the base class never shows a tip of its own.
        return true;
    }
    return QTextBrowser::event(event);
}

UpdateDialog::UpdateDialog(const UpdateUserDriver::Offer& offer, Workspace& workspace, QWidget* parent)
    : QDialog(parent)
    , m_message(new QLabel(this))
    , m_notes(new ReleaseNotesBrowser(workspace, this))
    , m_reason(new QLabel(this))
    , m_skip(new QPushButton(QStringLiteral("Skip This Version"), this))
    , m_later(new QPushButton(QStringLiteral("Remind Me Later"), this))
    , m_install(new QPushButton(QStringLiteral("Install Now"), this))
{
    setWindowTitle(QStringLiteral("Software Update"));
    // The dialog deletes itself once closed: a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* heading = new QLabel(QStringLiteral("A new version of Quorbelle is available!"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // A 10 point font becomes 12 points.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);

    // Versions come from the feed: shown as text, never as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    // An empty reason is what marks the offer as installable. The question, the reason label,
    // Install Now and the default button all follow from this one value.
    const bool canInstall = offer.installBlockedReason.isEmpty();
    // Both versions go in through one arg() call, so a "%2" inside the feed's version would stay
    // as text.
    const QString available = QStringLiteral("Quorbelle %1 is now available—you have %2.")
                                  .arg(offer.item.displayVersion, offer.currentVersion);
    m_message->setText(canInstall ? available + QStringLiteral(" Would you like to install it now?") : available);

    auto* notesHeading = new QLabel(QStringLiteral("Release Notes:"), this);
    QFont notesFont = notesHeading->font();
    notesFont.setBold(true);
    notesHeading->setFont(notesFont);
    if (offer.item.itemDescription) {
        // The feed is not ours: its pictures are held to the bound of an answer's.
        m_notes->setHtml(PictureBound().update(*offer.item.itemDescription));
    } else {
        m_notes->setPlainText(QStringLiteral("No release notes were published for this version."));
    }
    m_notes->setMinimumSize(460, 200);

    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    m_reason->setText(offer.installBlockedReason);
    m_reason->setVisible(!canInstall);
    // An Install Now that could only fail is not offered at all.
    m_install->setVisible(canInstall);
    (canInstall ? m_install : m_later)->setDefault(true);

    connect(m_skip, &QPushButton::clicked, this, [this] { answer(UpdateUserDriver::skipThisVersion); });
    connect(m_later, &QPushButton::clicked, this, [this] { answer(UpdateUserDriver::remindLater); });
    connect(m_install, &QPushButton::clicked, this, [this] { answer(UpdateUserDriver::installNow); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_skip);
    buttons->addStretch(1);
    buttons->addWidget(m_later);
    buttons->addWidget(m_install);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(m_message);
    layout->addWidget(notesHeading);
    layout->addWidget(m_notes, 1);
    layout->addWidget(m_reason);
    layout->addLayout(buttons);
}

bool UpdateDialog::event(QEvent* event)
{
    // The flag goes up before the signal, so a slot that activates the window again causes no
    // second one.
    if (event->type() == QEvent::WindowActivate && !m_hadAttention) {
        m_hadAttention = true;
        Q_EMIT attentionReceived();
    }
    return QDialog::event(event);
}

void UpdateDialog::reject()
{
    // Escape and the window's close button arrive here.
    answer(UpdateUserDriver::remindLater);
}

void UpdateDialog::answer(UpdateUserDriver::Choice choice)
{
    // Set before emitting: a slot that closes the dialog comes back through reject(), which would
    // otherwise announce remindLater as a second answer.
    if (!m_hasAnswered) {
        m_hasAnswered = true;
        Q_EMIT answered(choice);
    }
    // Calling reject() here instead would lead straight back into this method.
    QDialog::done(choice == UpdateUserDriver::installNow ? QDialog::Accepted : QDialog::Rejected);
}
