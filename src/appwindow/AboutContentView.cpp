/*
 * Builds the About tab once, in the constructor, as one scrolling column. Afterwards two parts
 * change: the shortcut rows, rebuilt from scratch on each shortcutChanged signal, and the note
 * about a missing tray, decided anew on each show event. Clicks leave through the callbacks in the
 * services, through the tab state, which switches the window's page, or through the link opener.
 */
#include "AboutContentView.h"

#include "AppTabState.h"
#include "InfoRow.h"
#include "PageScroll.h"
#include "ShortcutRow.h"
#include "platform/GlobalHotkeys.h"
#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Made without a parent; the layout it is added to gives it one, and with that an owner.
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

const QString AboutContentView::missingTrayText =
    QStringLiteral("Your desktop shows no system tray, so the Quorbelle icon is not there. To reach Quorbelle, start "
                   "it again: this window opens.");

// The services are copied, so a click long after construction does not depend on the caller's
// struct. The tab state and the objects the services refer to are not copied and must outlive the
// page.
AboutContentView::AboutContentView(AppTabState& tabState, const AppWindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_tabState(tabState)
    , m_services(services)
    , m_links(services.workspace, services.logger, services.links)
    , m_shortcutRows(new QVBoxLayout)
{
    QVBoxLayout* column = PageScroll::fill(this)->column();

    auto* header = new QVBoxLayout;
    header->setSpacing(12);
    QLabel* icon = Symbol::appIconLabel(devicePixelRatioF());
    // Without an application icon the page falls back to a drawn symbol, 48 in size and rendered
    // for the screen's pixel ratio.
    if (!icon) {
        icon = new QLabel;
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(Symbol::pixmap(QStringLiteral("square.3.layers.3d"), QColor::fromRgbF(0.54, 0.27, 0.97), 48,
                                       devicePixelRatioF()));
    }
    header->addWidget(icon);
    header->addWidget(new InfoRow(QStringLiteral("Version: "), services.version), 0, Qt::AlignHCenter);
    column->addLayout(header);

    // Decided once, here: the button exists only when the callback does, which is why its handler
    // calls without a check.
    if (services.checkForUpdates) {
        auto* update = new QPushButton(QStringLiteral("Check for Updates"));
        AppStyle::makeLargeButton(update, false);
        connect(update, &QPushButton::clicked, this, [this] { m_services.checkForUpdates(); });
        column->addWidget(update, 0, Qt::AlignHCenter);
    }
    column->addWidget(divider());

    auto* shortcuts = new QVBoxLayout;
    shortcuts->setSpacing(12);
    shortcuts->addWidget(AppStyle::centredLabel(QStringLiteral("Keyboard Shortcuts"), AppStyle::TextStyle::headline));
    m_shortcutRows->setSpacing(6);
    fillShortcutRows();
    if (services.hotkeys != nullptr) {
        connect(services.hotkeys, &GlobalHotkeys::shortcutChanged, this, &AboutContentView::fillShortcutRows);
    }
    shortcuts->addLayout(m_shortcutRows);
    column->addLayout(shortcuts);
    column->addWidget(divider());

    auto* actions = new QVBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(AppStyle::centredLabel(QStringLiteral("Quick Actions"), AppStyle::TextStyle::headline));
    // connect copies each function into its connection, so the handlers outlive this local array.
    const std::pair<QString, std::function<void()>> quickActions[] = {
        {QStringLiteral("Where is Quorbelle?"),
         [this] {
             // This link is offered even without the callback, so the check has to happen at the
             // click.
             if (m_services.revealStatusItem) {
                 m_services.revealStatusItem();
             }
         }},
        {QStringLiteral("Show Tutorial"), [this] { m_tabState.setSelectedTab(AppTab::onboarding); }},
        {QStringLiteral("Join Our Slack Community"), [this] { openSlack(); }},
        {QStringLiteral("Join Our Discord Community"), [this] { openDiscord(); }},
    };
    auto* links = new QVBoxLayout;
    links->setSpacing(8);
    for (const auto& [title, action] : quickActions) {
        auto* link = new QPushButton(title);
        AppStyle::makeLinkButton(link);
        connect(link, &QPushButton::clicked, this, action);
        links->addWidget(link, 0, Qt::AlignHCenter);
    }
    // Right under "Where is Quorbelle?", which cannot show an icon that is not there.
    m_missingTray = AppStyle::centredLabel(missingTrayText, AppStyle::TextStyle::body, true);
    // Starts hidden; the first show event decides whether it is needed. Index 1 below puts it
    // after the first link, so that link has to stay first in the list.
    m_missingTray->setHidden(true);
    links->insertWidget(1, m_missingTray);
    actions->addLayout(links);
    column->addLayout(actions);
}

// Needs only the services, so it works without a page. With "Alt+C" bound to Magic Copy and no key
// for the others, the result is the single row {"Magic Copy", "Alt+C"}; without a shortcutText
// callback it is empty.
QList<AboutContentView::ShortcutEntry> AboutContentView::shortcutRows(const AppWindowServices& services)
{
    const std::pair<QString, ShortcutName> features[] = {
        {QStringLiteral("Magic Copy"), ShortcutName::magicCopy()},
        {QStringLiteral("Magic Paste"), ShortcutName::enrichedPaste()},
        {QStringLiteral("Cast Spell"), ShortcutName::castSpell()},
    };
    QList<ShortcutEntry> rows;
    for (const auto& [feature, name] : features) {
        if (const auto keys = services.shortcutText ? services.shortcutText(name) : std::nullopt) {
            rows.append({feature, *keys});
        }
    }
    return rows;
}

void AboutContentView::fillShortcutRows()
{
    // takeAt hands over the layout item but leaves its widget a child of the page. Both are
    // deleted, the widget first because it is reached through the item; otherwise old rows would
    // stay on screen beneath the new ones.
    while (QLayoutItem* item = m_shortcutRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ShortcutEntry& entry : shortcutRows(m_services)) {
        m_shortcutRows->addWidget(new ShortcutRow(entry.feature, entry.shortcut));
    }
}

void AboutContentView::openSlack()
{
    m_links.openSlack();
}

void AboutContentView::openDiscord()
{
    m_links.openDiscord();
}

// Asks for the note's own hidden flag rather than its visibility, so the answer also holds while
// the page itself is not on screen.
bool AboutContentView::isMissingTrayShown() const
{
    return !m_missingTray->isHidden();
}

// Without a callback the first half of the condition hides the note. With one that returns false,
// both halves are false and the note appears.
void AboutContentView::showEvent(QShowEvent* event)
{
    // The tray may have come or gone since the page was made.
    m_missingTray->setHidden(!m_services.isStatusItemShown || m_services.isStatusItemShown());
    QWidget::showEvent(event);
}

// Finds the first button whose text matches exactly, case included. Null when there is none, as
// for "Check for Updates" when no update check is offered.
QPushButton* AboutContentView::button(const QString& text) const
{
    for (QPushButton* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}
