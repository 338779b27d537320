/*
 * Polls the permissions while the page is shown and passes the readings to the cards. showEvent()
 * reads once and starts the timer; each tick, and each change reported meanwhile, runs
 * refreshPermissionsStatus(), which stores the readings and calls rebuild(); hideEvent() ends the
 * timer. Whether m_permissionTimer exists is the polling state itself, tested by showEvent() and
 * the notification handler. The continue button only sets the selected tab in the shared tab
 * state.
 */
#include "PermissionsContentView.h"

#include "AppTabState.h"
#include "PageScroll.h"
#include "PermissionItemView.h"
#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include "capture/PermissionsManager.h"
#include "core/NotificationCenter.h"
#include "core/NotificationNames.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PermissionsContentView::PermissionsContentView(AppTabState& tabState, PermissionProbe& probe,
                                               NotificationCenter& notifications,
                                               std::chrono::milliseconds pollInterval, const ShortcutText& shortcutText,
                                               QWidget* parent)
    : QWidget(parent)
    , m_tabState(tabState)
    , m_probe(probe)
    , m_pollInterval(pollInterval)
    , m_continueGroup(new QWidget)
{
    QVBoxLayout* column = PageScroll::fill(this)->column();

    auto* header = new QVBoxLayout;
    header->setSpacing(12);
    // The label can be null, and the header then starts with its title.
    if (QLabel* icon = Symbol::appIconLabel(devicePixelRatioF())) {
        header->addWidget(icon);
    }
    header->addWidget(AppStyle::centredLabel(QStringLiteral("Enable Permissions"), AppStyle::TextStyle::largeTitle));
    header->addWidget(
        AppStyle::centredLabel(QStringLiteral("Quorbelle needs a few permissions to work its magic. These "
                                              "permissions are only used for the specific features mentioned."),
                               AppStyle::TextStyle::subheadline, true));
    column->addLayout(header);

    auto* cards = new QVBoxLayout;
    cards->setSpacing(16);
    for (Permission permission : Permissions::all) {
        // The trigger starts at false, which is also what rebuild() assumes for a permission not
        // read yet, so the constructor's rebuild() does not make the cards read a second time.
        auto* card = new PermissionItemView(permission, false, probe, shortcutText);
        m_cards.append(card);
        cards->addWidget(card);
    }
    column->addLayout(cards);

    // The divider and the button share one widget, so rebuild() shows or hides both with a single
    // call.
    auto* group = new QVBoxLayout(m_continueGroup);
    group->setContentsMargins(0, 16, 0, 0);
    group->setSpacing(16);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(32, 0, 32, 0);
    dividerRow->addWidget(divider);
    group->addLayout(dividerRow);
    auto* next = new QPushButton(QStringLiteral("Continue to Onboarding"));
    AppStyle::makeLargeButton(next, true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(24, 0, 24, 0);
    buttonRow->addWidget(next);
    group->addLayout(buttonRow);
    column->addWidget(m_continueGroup);
    connect(next, &QPushButton::clicked, this, [this] { m_tabState.setSelectedTab(AppTab::onboarding); });

    // A change reported while the page is hidden is dropped, as showEvent() takes a fresh reading
    // anyway.
    notifications.observe(NotificationNames::permissionsStatusDidChange, this, [this](const QVariantMap&) {
        if (isPolling()) {
            refreshPermissionsStatus();
        }
    });
    rebuild();
}

PermissionsContentView::~PermissionsContentView()
{
    stopPermissionTimer();
}

PermissionItemView* PermissionsContentView::card(Permission permission) const
{
    for (PermissionItemView* card : m_cards) {
        if (card->permission() == permission) {
            return card;
        }
    }
    return nullptr;
}

void PermissionsContentView::refreshPermissionsStatus()
{
    // A permission added to Permissions::all gets its card by itself but needs a line here too;
    // without one its trigger stays false and polling does not make the card read again.
    m_permissionsStatus[Permission::accessibility] = Permissions::isGranted(Permission::accessibility, m_probe);
    m_permissionsStatus[Permission::screenRecording] = Permissions::isGranted(Permission::screenRecording, m_probe);
    rebuild();
}

void PermissionsContentView::rebuild()
{
    for (PermissionItemView* card : m_cards) {
        card->setRefreshTrigger(m_permissionsStatus.value(card->permission(), false));
    }
    // Read live, not from the page's own readings.
    m_continueGroup->setVisible(PermissionsManager::allPermissionsGranted(m_probe));
}

void PermissionsContentView::startPermissionTimer()
{
    // Assigning destroys a timer that is already running, so a repeated call restarts the interval
    // and still leaves one timer. It has no parent: the unique_ptr is its sole owner.
    m_permissionTimer = std::make_unique<QTimer>();
    connect(m_permissionTimer.get(), &QTimer::timeout, this, &PermissionsContentView::refreshPermissionsStatus);
    m_permissionTimer->start(m_pollInterval);
}

void PermissionsContentView::stopPermissionTimer()
{
    // Emptying the pointer is also what makes isPolling() false; without a timer this does
    // nothing.
    m_permissionTimer.reset();
}

void PermissionsContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A second show event with no hide between leaves the running timer alone. The reading comes
    // first so that the page does not wait a whole interval for its first state.
    if (!isPolling()) {
        refreshPermissionsStatus();
        startPermissionTimer();
    }
}

void PermissionsContentView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopPermissionTimer();
}
