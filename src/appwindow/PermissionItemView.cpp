/*
 * Builds a permission's card and keeps its look in step with the grant. checkPermission() asks the
 * probe, stores the answer in m_isGranted and shows either the check or "Enable" with a reason;
 * fill() and outline() take their colours from that stored answer. A click only sends the request,
 * so the card changes when checkPermission() next runs, called directly or through
 * setRefreshTrigger().
 */
#include "PermissionItemView.h"

#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>

PermissionItemView::PermissionItemView(Permission permission, bool refreshTrigger, PermissionProbe& probe,
                                       const ShortcutText& shortcutText, QWidget* parent)
    : CardButton(title(permission), description(permission, shortcutText), parent)
    , m_permission(permission)
    , m_probe(probe)
    , m_refreshTrigger(refreshTrigger)
    , m_check(new QLabel)
    , m_enable(new QLabel(QStringLiteral("Enable")))
    , m_reason(AppStyle::label(QString(), AppStyle::TextStyle::subheadline, true))
{
    setLeadingSymbol(Permissions::symbolName(permission), palette().color(QPalette::WindowText), 24, 24);
    setAccessibleDescription(Permissions::symbolDescription(permission));
    m_check->setPixmap(
        Symbol::pixmap(QStringLiteral("checkmark.circle.fill"), AppStyle::green(), 20, devicePixelRatioF()));
    m_enable->setFont(AppStyle::systemFont(14, QFont::Medium));
    trailing()->addWidget(m_check);
    trailing()->addWidget(m_enable);
    trailing()->addWidget(makeChevron(12));
    addTextLine(m_reason);

    connect(this, &PermissionItemView::clicked, this,
            [this] { Permissions::requestPermission(m_permission, m_probe); });
    // Starts the card from the real grant, whatever `refreshTrigger` says. The labels have to be
    // in the card's layouts by now, since showing a widget without a parent opens it as a window.
    checkPermission();
}

QString PermissionItemView::title(Permission permission)
{
    // Whatever is not accessibility is worded as screen capture, so a third permission would need
    // a branch here and in description().
    return permission == Permission::accessibility ? QStringLiteral("Accessibility") : QStringLiteral("Screen Capture");
}

QString PermissionItemView::description(Permission permission, const ShortcutText& shortcutText)
{
    const QString copy = ShortcutTexts::inSentence(shortcutText, ShortcutName::magicCopy());
    const QString paste = ShortcutTexts::inSentence(shortcutText, ShortcutName::enrichedPaste());
    if (permission == Permission::accessibility) {
        // arg() with two arguments fills both places in one pass, so a shortcut text that itself
        // held "%2" would stay as it is, which two chained calls would not ensure.
        return QStringLiteral("Quorbelle needs accessibility to type text or paste content in apps. This is only used "
                              "when you trigger actions such as %1 or %2.")
            .arg(copy, paste);
    }
    return QStringLiteral("Quorbelle needs screen capture permission to capture screenshots when you trigger actions "
                          "such as %1 & %2. Screenshots are only taken when you explicitly trigger them.")
        .arg(copy, paste);
}

void PermissionItemView::setRefreshTrigger(bool refreshTrigger)
{
    // Only a change counts. For a card built with false, a first true causes one read of the probe
    // and the trues after it none.
    if (refreshTrigger != m_refreshTrigger) {
        m_refreshTrigger = refreshTrigger;
        checkPermission();
    }
}

void PermissionItemView::checkPermission()
{
    m_isGranted = Permissions::isGranted(m_permission, m_probe);
    m_check->setVisible(m_isGranted);
    m_enable->setVisible(!m_isGranted);
    // The desktop says why it is missing (a Wayland session, the accessibility bus switched off).
    const QString reason = m_isGranted ? QString() : Permissions::missingReason(m_permission, m_probe);
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
    // The labels repaint themselves, but the card's background and border depend on m_isGranted
    // too.
    update();
}

QColor PermissionItemView::fill(bool hovered) const
{
    // The grant is tested before the hover, so a granted card looks the same under the pointer.
    if (m_isGranted) {
        return AppStyle::withOpacity(AppStyle::green(), 0.1);
    }
    return hovered ? AppStyle::controlBackground(palette()) : QColor(Qt::transparent);
}

QColor PermissionItemView::outline(bool hovered) const
{
    if (m_isGranted) {
        return AppStyle::withOpacity(AppStyle::green(), 0.3);
    }
    return hovered ? AppStyle::withOpacity(AppStyle::accent(palette()), 0.3) : AppStyle::separator(palette());
}
