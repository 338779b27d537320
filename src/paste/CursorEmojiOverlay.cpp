/*
 * Shows a small animated window that trails the mouse pointer. Showing and hiding flip m_isVisible
 * and queue buildPanel or tearDown, and the timer that buildPanel starts then moves the panel,
 * picks the next frame and renews the mask. The Lottie animation is loaded for the first panel and
 * kept for later ones, while the panel and its view are made anew for each showing.
 */
#include "CursorEmojiOverlay.h"

#include "core/Logger.h"
#include "core/LottieAnimation.h"
#include "core/ResourceManager.h"
#include "platform/WindowSystem.h"
#include "ui/AnimationView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <numbers>

namespace {

// At one step per 16 ms, 360 / 2 = 180 steps make a circle in about 2.9 seconds.
constexpr double kStepDegrees = 2;
constexpr double kPulse = 0.2;

} // namespace

CursorEmojiOverlay::CursorEmojiOverlay(ResourceManager& resources, WindowSystem& windowSystem, Logger& logger)
    : m_resources(resources)
    , m_windowSystem(windowSystem)
    , m_logger(logger)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kStepInterval);
    connect(&m_timer, &QTimer::timeout, this, &CursorEmojiOverlay::updateAnimation);
}

CursorEmojiOverlay::~CursorEmojiOverlay()
{
    m_timer.stop();
    // The panel has no parent widget that would delete it; the view is its child and goes with it.
    delete m_panel;
}

void CursorEmojiOverlay::show()
{
    if (m_isVisible) {
        return;
    }
    m_isVisible = true;
    QMetaObject::invokeMethod(this, &CursorEmojiOverlay::buildPanel, Qt::QueuedConnection);
}

void CursorEmojiOverlay::hide()
{
    if (!m_isVisible) {
        return;
    }
    m_isVisible = false;
    QMetaObject::invokeMethod(this, &CursorEmojiOverlay::tearDown, Qt::QueuedConnection);
}

void CursorEmojiOverlay::buildPanel()
{
    // Show, hide, show in one turn queues two builds: the first makes the panel, tearDown leaves
    // it because m_isVisible is true again, and the second stops here.
    if (m_panel || !loadAnimation()) {
        return;
    }
    auto* panel = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setFixedSize(kPanelSize, kPanelSize);
    // Settled before the panel is first shown, because Qt wants the translucent attribute set
    // before the native window exists.
    m_masked = !m_windowSystem.hasCompositor();
    if (!m_masked) {
        panel->setAttribute(Qt::WA_TranslucentBackground);
    }
    m_view = new AnimationView(m_animation, panel);
    m_view->setGeometry(panel->rect());
    m_view->showFrame(0);
    m_panel = panel;
    ++m_panelsBuilt;
    // Placed and masked before show(), so that the panel does not flash elsewhere or as a full
    // square.
    followMouse();
    applyMask();
    panel->show();
    panel->raise();
    m_timer.start();
}

void CursorEmojiOverlay::tearDown()
{
    if (m_isVisible) {
        return;
    }
    m_timer.stop();
    delete m_panel;
    m_angle = 0;
    m_scale = 1.0;
}

bool CursorEmojiOverlay::loadAnimation()
{
    if (m_animation) {
        return true;
    }
    const std::optional<QString> path = m_resources.path(QStringLiteral("cursor-sparkles"), QStringLiteral("json"));
    QString error = QStringLiteral("not found");
    if (path) {
        m_animation = LottieAnimation::fromFile(*path, &error);
    }
    if (!m_animation) {
        QLOG(m_logger, LogLevel::warning, "show()",
             QStringLiteral("⚠️ The cursor sparkles cannot be shown: ") +
                 path.value_or(QStringLiteral("cursor-sparkles.json")) + QStringLiteral(" ") + error);
        return false;
    }
    return true;
}

void CursorEmojiOverlay::updateAnimation()
{
    if (!m_panel) {
        return;
    }
    followMouse();
    // 358 + 2 reaches 360 and wraps to 0, so the angles run from 0 to 358.
    m_angle = m_angle + kStepDegrees >= 360 ? 0 : m_angle + kStepDegrees;
    // The scale swings between 0.8 and 1.2: 90 degrees gives 1.2, 270 gives 0.8.
    m_scale = 1 + kPulse * std::sin(m_angle * std::numbers::pi / 180);
    // One frame per step: 90 degrees is frame 45, and the last angle, 358, is frame 179.
    m_view->showFrame(int(m_angle / kStepDegrees));
    applyMask();
}

void CursorEmojiOverlay::followMouse()
{
    if (!m_panel) {
        return;
    }
    const QPoint pointer = QCursor::pos();
    if (QGuiApplication::screenAt(pointer)) {
        m_panel->move(pointer + kPointerOffset);
    }
}

// Without a compositor a window cannot be see-through: only the sparkles' own pixels belong to it.
void CursorEmojiOverlay::applyMask()
{
    if (!m_masked) {
        return;
    }
    // The faint pixels too: a fading sparkle pales instead of vanishing.
    const QRegion shape = m_view->frameShape();
    // An empty mask would unmask the whole window.
    if (!shape.isEmpty()) {
        m_panel->setMask(shape);
    }
}
