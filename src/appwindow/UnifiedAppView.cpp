/*
 * Switches between two faces held in a stacked widget: the sign-in view, made when needed and
 * deleted afterwards, and a lasting split of sidebar and page. The tab state is the one source of
 * the selection: a sidebar click writes to it, its change signal reaches showTab(), and that moves
 * the sidebar row and swaps the page. Only one page exists at a time, and it may be absent after
 * releasePage() until the next show or tab change. The red dot is refreshed on each show and on
 * each permissions notification.
 */
#include "UnifiedAppView.h"

#include "AboutContentView.h"
#include "AppTabState.h"
#include "AuthContentView.h"
#include "OnboardingContentView.h"
#include "PermissionsContentView.h"
#include "ResourcesContentView.h"
#include "SidebarDelegate.h"
#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include "capture/PermissionsManager.h"
#include "core/AuthManager.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>

namespace {

QString sidebarSymbol(AppTab tab)
{
    switch (tab) {
    case AppTab::about:
        return QStringLiteral("house");
    case AppTab::onboarding:
        return QStringLiteral("sparkles");
    case AppTab::permissions:
        return QStringLiteral("lock.shield");
    case AppTab::resources:
        return QStringLiteral("link");
    }
    return QString();
}

} // namespace

UnifiedAppView::UnifiedAppView(AppTabState& tabState, AuthManager& authManager,
                               std::function<void()> onOnboardingComplete, bool allPermissionsGranted,
                               const AppWindowServices& services, AuthFlowTiming authTiming, QWidget* parent)
    : QWidget(parent)
    , m_tabState(tabState)
    , m_authManager(authManager)
    , m_onOnboardingComplete(std::move(onOnboardingComplete))
    , m_allPermissionsGranted(allPermissionsGranted)
    , m_services(services)
    , m_authTiming(authTiming)
    , m_gate(new QStackedWidget)
    , m_split(new QWidget)
    , m_sidebar(new QListWidget)
    , m_detail(new QVBoxLayout)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_gate);

    m_sidebar->setItemDelegate(new SidebarDelegate(m_sidebar));
    m_sidebar->setMinimumWidth(150);
    m_sidebar->setMaximumWidth(200);
    m_sidebar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setIconSize(QSize(16, 16));
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setSpacing(2);
    QPalette sidebarColors = m_sidebar->palette();
    sidebarColors.setColor(QPalette::Base, sidebarColors.color(QPalette::Window).darker(104));
    m_sidebar->setPalette(sidebarColors);
    // Rows are added in allCases() order, and the row handler, showTab() and readPermissions()
    // turn rows into tabs and back by that index. Sorting the list or inserting a row that is not
    // a tab would break all three.
    for (AppTab tab : AppTabs::allCases()) {
        auto* row = new QListWidgetItem(Symbol::icon(sidebarSymbol(tab), AppStyle::secondaryText(palette())),
                                        AppTabs::rawValue(tab), m_sidebar);
        row->setData(Qt::UserRole, QVariant::fromValue(tab));
        row->setData(SidebarDelegate::kDotRole, tab == AppTab::permissions && !m_allPermissionsGranted);
    }
    // The sidebar is never without a selection: a click selects its row's tab.
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports -1 when no row is current, which would be out of range for at().
        if (row >= 0) {
            m_tabState.setSelectedTab(AppTabs::allCases().at(row));
        }
    });

    auto* split = new QHBoxLayout(m_split);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    split->addWidget(m_sidebar, 0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    split->addWidget(line);
    m_detail->setContentsMargins(0, 0, 0, 0);
    split->addLayout(m_detail, 1);
    m_gate->addWidget(m_split);

    connect(&m_tabState, &AppTabState::selectedTabChanged, this, &UnifiedAppView::showTab);
    // One signal tells of both sign-in flags: only a change of the completed sign-up swaps the
    // gate, or a device check would wipe a sign-up being typed.
    connect(&m_authManager, &AuthManager::stateChanged, this, [this] {
        if (m_gateShowsCompleted != m_authManager.isAuthCompleted()) {
            updateGate();
        }
    });
    services.notifications.observe(NotificationNames::permissionsStatusDidChange, this,
                                   [this](const QVariantMap&) { readPermissions(); });
    // The gate comes first, but the page is made in either case: during sign-in it waits inside
    // the hidden split, and page() returns null until the split is shown.
    updateGate();
    showTab(m_tabState.selectedTab());
}

void UnifiedAppView::updateGate()
{
    const bool completed = m_authManager.isAuthCompleted();
    m_gateShowsCompleted = completed;
    if (m_authView) {
        m_gate->removeWidget(m_authView);
        // Deletion waits for the event loop because this can run inside a call that the sign-in
        // view itself started, such as completing the sign-up.
        m_authView->deleteLater();
        m_authView = nullptr;
    }
    if (completed) {
        m_gate->setCurrentWidget(m_split);
        return;
    }
    // The callbacks capture the manager and a guarded pointer to the tab state, not this view, so
    // they stay valid if the model outlives it. The manager is held by plain reference and must
    // outlive the model.
    AuthManager& auth = m_authManager;
    auto model = AuthFlowModel::create(
        [&auth](QString email, PersonaType persona, std::optional<QString> description) {
            return auth.completeAuth(std::move(email), persona, std::move(description));
        },
        [tabState = QPointer<AppTabState>(&m_tabState)] {
            if (tabState) {
                tabState->setSelectedTab(AppTab::permissions);
            }
        },
        m_authTiming);
    m_authView = new AuthContentView(std::move(model));
    m_gate->addWidget(m_authView);
    m_gate->setCurrentWidget(m_authView);
}

QWidget* UnifiedAppView::page() const
{
    return m_gate->currentWidget() == m_split ? m_page : nullptr;
}

void UnifiedAppView::showTab(AppTab tab)
{
    // Moving the row fires the row handler, which sets the same tab again. Should that lead back
    // here, the inner call finds the row in place and makes the page, and the outer call then
    // stops at the m_pageTab check.
    const int row = int(AppTabs::allCases().indexOf(tab));
    if (m_sidebar->currentRow() != row) {
        m_sidebar->setCurrentRow(row);
    }
    // After releasePage() m_pageTab is empty and equals no tab, so even the tab shown last gets a
    // new page.
    if (m_pageTab == tab) {
        return;
    }
    releasePage();
    m_pageTab = tab;
    m_page = makePage(tab);
    m_detail->addWidget(m_page);
}

void UnifiedAppView::releasePage()
{
    if (!m_page) {
        return;
    }
    m_detail->removeWidget(m_page);
    // Leaving the layout does not hide a widget: until its delayed deletion the old page would
    // still be drawn, under or over the new one.
    m_page->hide();
    m_page->deleteLater();
    m_page = nullptr;
    m_pageTab.reset();
}

// Pages are made without a parent; adding them to the detail layout makes them children of the
// split, which then owns them.
QWidget* UnifiedAppView::makePage(AppTab tab)
{
    switch (tab) {
    case AppTab::about:
        return new AboutContentView(m_tabState, m_services);
    case AppTab::onboarding:
        return new OnboardingContentView(m_tabState, m_onOnboardingComplete, m_services);
    case AppTab::permissions:
        return new PermissionsContentView(m_tabState, m_services.probe, m_services.notifications,
                                          m_services.permissionPoll, m_services.shortcutText);
    case AppTab::resources:
        return new ResourcesContentView(m_services);
    }
    return new QWidget;
}

void UnifiedAppView::readPermissions()
{
    m_allPermissionsGranted = PermissionsManager::allPermissionsGranted(m_services.probe);
    // The flag is read afresh from the desktop; what the notification says is not looked at.
    const int row = int(AppTabs::allCases().indexOf(AppTab::permissions));
    // Changing the item's data makes the list repaint the row, so the dot appears or goes without
    // further calls.
    m_sidebar->item(row)->setData(SidebarDelegate::kDotRole, !m_allPermissionsGranted);
}

void UnifiedAppView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After a release the selected tab may be unchanged, so no change signal would come and the
    // page has to be requested here. If the tab was changed while hidden, showTab() has already
    // made the page and this is skipped.
    if (!m_page) {
        showTab(m_tabState.selectedTab());
    }
    readPermissions();
}
