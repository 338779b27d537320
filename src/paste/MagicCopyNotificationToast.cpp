/*
 * Builds a frameless panel with an icon, one label per message line and two buttons, and handles
 * the ways it closes. Each button logs, sends an event, runs the owner's optional callback and
 * closes the panel; the timer only logs and closes. The snooze count is static and so shared by
 * all panels of the process, while the decision to disable notifications is written to the user
 * defaults.
 */
#include "MagicCopyNotificationToast.h"

#include "core/Logger.h"
#include "core/ResourceManager.h"
#include "core/ToastPresenter.h"
#include "core/UserDefaults.h"
#include "ui/SpellbookIcon.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 20;

} // namespace

MagicCopyNotificationToast::MagicCopyNotificationToast(const QStringList& messageLines, Services services,
                                                       std::chrono::milliseconds hideDelay)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_iconView(new QLabel(this))
    , m_messageStack(new QWidget(this))
    , m_buttonsStack(new QWidget(this))
    , m_services(std::move(services))
{
    // Leaves the corners outside the rounded shape drawn in paintEvent() see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the panel must not take the focus from the window the user works in; the buttons
    // refuse keyboard focus below as well.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    // Reads m_services, as the parameter was moved from in the initializer list.
    m_iconView->setPixmap(SpellbookIcon::pixmap(m_services.resources, QStringLiteral("wand.and.stars"),
                                                QColor(0xaf, 0x52, 0xde), kIconSize, devicePixelRatioF()));
    m_iconView->setFixedSize(kIconSize, kIconSize);
    layout->addWidget(m_iconView, 0, Qt::AlignTop);

    auto* messages = new QVBoxLayout(m_messageStack);
    messages->setContentsMargins(0, 0, 0, 0);
    messages->setSpacing(2);
    for (const QString& line : messageLines) {
        auto* label = new QLabel(line, m_messageStack);
        // Shows markup in a message as plain characters instead of letting QLabel interpret it.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        messages->addWidget(label);
    }
    layout->addWidget(m_messageStack, 1);

    auto* buttons = new QHBoxLayout(m_buttonsStack);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* reject = new QPushButton(QStringLiteral("Reject"), m_buttonsStack);
    auto* snooze = new QPushButton(QStringLiteral("Snooze"), m_buttonsStack);
    for (QPushButton* button : {reject, snooze}) {
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    connect(reject, &QPushButton::clicked, this, &MagicCopyNotificationToast::handleReject);
    connect(snooze, &QPushButton::clicked, this, &MagicCopyNotificationToast::handleSnooze);
    layout->addWidget(m_buttonsStack, 0, Qt::AlignVCenter);

    // Only set up here; the countdown is started by leaveEvent().
    m_autoHideTimer.setSingleShot(true);
    m_autoHideTimer.setInterval(hideDelay);
    connect(&m_autoHideTimer, &QTimer::timeout, this, &MagicCopyNotificationToast::handleAutoHide);
}

void MagicCopyNotificationToast::handleReject()
{
    QLOG(m_services.logger, LogLevel::debug, "handleReject()", QStringLiteral("Magic copy notification rejected"));
    // Called without a check, unlike onReject: an empty sendEvent would throw
    // std::bad_function_call.
    m_services.sendEvent(QStringLiteral("notification_rejected"));
    // The callback runs before close(), so it must not delete the panel directly.
    if (onReject) {
        onReject();
    }
    close();
}

void MagicCopyNotificationToast::handleSnooze()
{
    QLOG(m_services.logger, LogLevel::debug, "handleSnooze()", QStringLiteral("Magic copy notification snoozed"));
    ++s_snoozeCount;
    m_services.sendEvent(QStringLiteral("notification_snoozed"));
    // Counted before the test, so the third snooze, 3 >= 3, is the one that disables. The count
    // starts at zero in every process; only the stored flag outlasts it.
    if (s_snoozeCount >= snoozeLimit) {
        QLOG(m_services.logger, LogLevel::debug, "handleSnooze()",
             QStringLiteral("Maximum snooze count reached (%1). Disabling notifications.").arg(snoozeLimit));
        m_services.toasts.show(QStringLiteral("Notifications permanently disabled"), ToastKind::info, 5);
        m_services.userDefaults.setBool(permanentlyDisabledKey, true);
        m_services.sendEvent(QStringLiteral("notification_permanently_disabled"));
    }
    // Runs for the disabling snooze too, after the flag has been set, so the owner can already
    // read it.
    if (onSnooze) {
        onSnooze();
    }
    close();
}

void MagicCopyNotificationToast::handleAutoHide()
{
    QLOG(m_services.logger, LogLevel::debug, "handleAutoHide()", QStringLiteral("Magic copy notification auto-hidden"));
    close();
}

void MagicCopyNotificationToast::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Stays while the pointer is over it.
    m_autoHideTimer.stop();
}

void MagicCopyNotificationToast::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Counts down afresh from every exit; one hide pending at most.
    m_autoHideTimer.start();
}

void MagicCopyNotificationToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the one-pixel outline inside the widget: at width 200 the path
    // runs from 0.5 to 199.5 and the stroke covers 0 to 200.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, palette().window());
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawPath(shape);
}
