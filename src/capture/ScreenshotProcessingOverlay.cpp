/*
 * Keeps one floating panel per capture identifier, from the moment processing starts until its
 * fade has ended. `showProcessing` sizes and places the panel and records it, its thumbnail and
 * its animation in three hashes under the same identifier. `hideProcessing` waits, then starts a
 * fade whose callback calls `forget`, the one place that drops the entries. Because a capture may
 * be shown again under its identifier during the wait or the fade, both steps first compare the
 * panel they hold with the one now recorded.
 */
#include "ScreenshotProcessingOverlay.h"

#include "ProcessingPanel.h"
#include "ThumbnailView.h"

#include "core/Logger.h"
#include "core/ResourceManager.h"
#include "platform/PreciseDelay.h"
#include "platform/Sound.h"
#include "platform/WindowSystem.h"
#include "ui/AnimationView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int kScreenWidthWithoutScreen = 2560;
constexpr auto kWaitBeforeFade = 400ms;

// Screen geometry and `QCursor::pos()` share Qt's device-independent desktop coordinates, so
// `panelOrigin` can compare them directly.
QList<QRect> screenFrames()
{
    QList<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens()) {
        frames.append(screen->geometry());
    }
    return frames;
}

QString frameText(const QRect& frame)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

} // namespace

ScreenshotProcessingOverlay::ScreenshotProcessingOverlay(WindowSystem& windowSystem, ResourceManager& resources,
                                                         Sound& sound, Logger& logger)
    : m_windowSystem(windowSystem)
    , m_resources(resources)
    , m_sound(sound)
    , m_logger(logger)
{
}

ScreenshotProcessingOverlay::~ScreenshotProcessingOverlay()
{
    // Deleted at once, since the event loop may no longer run to serve a `deleteLater`. A panel
    // that is already gone reads as null, and deleting null does nothing.
    for (const QPointer<ProcessingPanel>& panel : std::as_const(m_panels)) {
        delete panel.data();
    }
}

int ScreenshotProcessingOverlay::thumbnailWidth(bool isText, int imagePixelWidth,
                                                const std::optional<QRect>& mainScreen)
{
    if (isText) {
        return kFullScreenWidth;
    }
    // A main screen of zero width is treated like a missing one, which also keeps the division
    // below from dividing by zero.
    const int screenWidth = mainScreen && mainScreen->width() > 0 ? mainScreen->width() : kScreenWidthWithoutScreen;
    // On a 1920-wide screen, an image 1440 wide gives 1440 / 1920 * 160 = 120. One 640 wide gives
    // about 53 and is raised to 80; one 3840 wide gives 320 and is cut to 160.
    const double share = double(imagePixelWidth) / screenWidth * kFullScreenWidth;
    return qRound(std::clamp(share, double(kMinThumbnailWidth), double(kFullScreenWidth)));
}

QPoint ScreenshotProcessingOverlay::panelOrigin(const QPoint& pointer, const QList<QRect>& screens,
                                                const std::optional<QRect>& mainScreen, const QSize& panelSize)
{
    const auto underPointer =
        std::find_if(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.contains(pointer); });
    const std::optional<QRect> screen = underPointer != screens.end() ? std::optional(*underPointer) : mainScreen;
    if (!screen) {
        return QPoint(0, 0);
    }
    // Uses x plus width because `QRect::right()` is one less. For a screen at (0, 0) of 1920x1080
    // and a 120x100 panel, the corner is (1920 - 20 - 120, 1080 - 20 - 100) = (1780, 960).
    return QPoint(screen->x() + screen->width() - padding - panelSize.width(),
                  screen->y() + screen->height() - padding - panelSize.height());
}

void ScreenshotProcessingOverlay::showProcessing(const QImage& screenshot, const QUuid& id, bool isText)
{
    const std::optional<QRect> mainScreen = m_windowSystem.mainScreenFrame();
    const QSize size(thumbnailWidth(isText, screenshot.width(), mainScreen), kThumbnailHeight);
    // Must precede the insert: inserting over the entry would lose the old panel without deleting
    // it, and forgetting afterwards would remove the new one.
    if (m_panels.contains(id)) {
        forget(id);
    }

    auto* panel = new ProcessingPanel(screenshot, size, m_windowSystem.hasCompositor());
    m_panels.insert(id, panel);
    m_thumbnails.insert(id, panel->thumbnail());
    panel->move(panelOrigin(QCursor::pos(), screenFrames(), mainScreen, size));
    panel->fadeIn();
    // Comes last because it is optional: if the animation is missing or cannot be loaded, the
    // panel stays up with just its thumbnail, and hiding works as usual.
    addAnimation(id, *panel);
}

void ScreenshotProcessingOverlay::addAnimation(const QUuid& id, ProcessingPanel& panel)
{
    const std::optional<QString> path = m_resources.path(QStringLiteral("purple-scanner"), QStringLiteral("json"));
    if (!path) {
        QLOG(m_logger, LogLevel::error, "showProcessing(screenshot:id:isText:)",
             QStringLiteral("Animation file 'purple-scanner.json' not found in Resources directory"));
        return;
    }
    QLOG(m_logger, LogLevel::info, "showProcessing(screenshot:id:isText:)",
         QStringLiteral("Found animation file at: ") + *path);
    QString error;
    std::shared_ptr<LottieAnimation> animation = LottieAnimation::fromFile(*path, &error);
    if (!animation) {
        QLOG(m_logger, LogLevel::error, "showProcessing(screenshot:id:isText:)",
             QStringLiteral("Failed to load animation from ") + *path + QStringLiteral(": ") + error);
        return;
    }
    QLOG(m_logger, LogLevel::info, "showProcessing(screenshot:id:isText:)",
         QStringLiteral("Animation loaded successfully"));
    auto* view = new AnimationView(std::move(animation));
    view->setLooping(true);
    panel.addAnimation(view);
    m_animationViews.insert(id, view);
    view->play();
    QLOG(m_logger, LogLevel::info, "showProcessing(screenshot:id:isText:)",
         QStringLiteral("Animation view added and playing at frame: ") + frameText(view->geometry()));
}

QCoro::Task<> ScreenshotProcessingOverlay::hideProcessing(QUuid id)
{
    if (!m_panels.contains(id)) {
        co_return;
    }
    // A guarded pointer, as the panel may be destroyed during the wait. It is tested for null
    // before any member is used, so a hide that resumes after the destructor deleted its panel
    // returns without touching the overlay.
    QPointer<ProcessingPanel> panel = m_panels.value(id);
    // Precise: a coarse timer may end the wait early, and the panel must stay its full time.
    co_await preciseDelay(kWaitBeforeFade);
    // The overlay may have replaced this panel meanwhile (a new show for the id): the newer one
    // belongs to that show.
    if (!panel || m_panels.value(id) != panel) {
        co_return;
    }
    // Checked again when the fade ends: a new show during the fade has already forgotten this
    // panel, and the entry then belongs to its successor.
    panel->fadeOut([this, id, panel] {
        if (m_panels.value(id) == panel) {
            forget(id);
        }
    });
    if (const std::optional<QUrl> click = m_resources.url(QStringLiteral("click"), QStringLiteral("wav"))) {
        m_sound.play(click->toLocalFile());
    }
}

void ScreenshotProcessingOverlay::forget(const QUuid& id)
{
    // The entry is taken out first, then the panel is hidden so that it vanishes immediately.
    // Deletion is deferred because this can run inside the panel's own fade callback, where a
    // direct delete would destroy the object still executing.
    if (ProcessingPanel* panel = m_panels.take(id)) {
        panel->hide();
        panel->deleteLater();
    }
    m_thumbnails.remove(id);
    m_animationViews.remove(id);
}
