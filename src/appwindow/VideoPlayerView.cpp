/*
 * Plays a clip behind a still picture and a message, and keeps those three layers in step.
 * loadVideo drops the old clip, looks the new one up, gets a surface from the video module on
 * first need and hands it callbacks that report back here. The first-frame callback uncovers the
 * video, while a missing file, a missing module and a playback failure all end in showUnavailable.
 * No layout manages the layers, so placeFallback and applyMask set geometry and rounded corners by
 * hand and run again on every resize.
 */
#include "VideoPlayerView.h"

#include "VideoSurface.h"
#include "core/DeferredModule.h"
#include "core/Logger.h"
#include "core/ResourceManager.h"

#include <QLabel>
#include <QPainterPath>
#include <QResizeEvent>

namespace {

constexpr char kLoad[] = "loadVideo(named:extension:)";

// Built on the first call and then shared by all views, so creating a view does not touch the
// module.
DeferredModule& videoModule()
{
    static DeferredModule module(QStringLiteral(VIDEO_MODULE_FILE), MAKE_VIDEO_SURFACE_SYMBOL, QStringLiteral("video"),
                                 QStringLiteral("videos show their stills"));
    return module;
}

} // namespace

VideoPlayerView::VideoPlayerView(ResourceManager& resources, Logger& logger, QWidget* parent)
    : QWidget(parent)
    , m_resources(resources)
    , m_logger(logger)
    , m_still(new QLabel(this))
    , m_fallbackLabel(new QLabel(this))
{
    // Fills the view with the palette's Window colour, set to black below; this is what shows when
    // there is neither a picture nor a still.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    // The still covers the video window until the clip's first picture is in it, and only a
    // window of its own stays above that native one; the message lies above the still.
    for (QWidget* layer : {static_cast<QWidget*>(m_still), static_cast<QWidget*>(m_fallbackLabel)}) {
        // Set before the layer gets its own window, so that this view and its parents are not
        // turned into native windows along with it.
        layer->setAttribute(Qt::WA_DontCreateNativeAncestors);
        layer->setAttribute(Qt::WA_NativeWindow);
    }
    m_still->setAlignment(Qt::AlignCenter);
    m_still->hide();

    m_fallbackLabel->setText(QStringLiteral("Video preview unavailable"));
    m_fallbackLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_fallbackLabel->font();
    font.setPixelSize(14);
    m_fallbackLabel->setFont(font);
    // Readable over the still as over black.
    m_fallbackLabel->setStyleSheet(
        QStringLiteral("color: #d0d0d0; background: rgba(0, 0, 0, 150); padding: 6px 12px; border-radius: 6px;"));
    m_fallbackLabel->hide();
}

QMediaPlayer* VideoPlayerView::player() const
{
    return m_surface ? m_surface->player() : nullptr;
}

QVideoWidget* VideoPlayerView::playerLayer() const
{
    return m_surface ? m_surface->videoWidget() : nullptr;
}

VideoSurface* VideoPlayerView::surface()
{
    // Without an entry point m_surface stays null, so the next load asks the module again.
    if (!m_surface) {
        if (const auto make = videoModule().entryPoint<MakeVideoSurfaceFunction>()) {
            m_surface = make(this);
            // A surface made this late has missed earlier resizes and setCornerRadius calls, so it
            // takes over the current bounds and mask here.
            m_surface->widget()->setGeometry(rect());
            applyMask();
        }
    }
    return m_surface;
}

void VideoPlayerView::loadVideo(const QString& name, const QString& extension)
{
    // Comes before the lookup, so the old clip stops even when the new file is not found.
    discardPlayer();
    m_name = name;
    // "intro" and "mp4" give "intro.mp4", used in log messages; m_name is kept because a later
    // failure needs it to find the still.
    m_fileName = name + QLatin1Char('.') + extension;

    const std::optional<QString> path = m_resources.path(name, extension);
    if (!path) {
        m_logger.log(QStringLiteral("Could not find video file: ") + m_fileName, LogLevel::error, __FILE__,
                     QString::fromLatin1(kLoad), __LINE__);
        // Returns before surface(), so a missing file does not load the video module.
        showUnavailable(name);
        return;
    }

    m_fallbackLabel->hide();
    m_logger.log(QStringLiteral("Loading video from path: ") + *path, LogLevel::debug, __FILE__,
                 QString::fromLatin1(kLoad), __LINE__);

    VideoSurface* video = surface();
    if (!video) {
        failToPlay(QStringLiteral("no video module"));
        return;
    }
    // An earlier failure may have hidden the video window.
    video->widget()->show();
    // Until the player has its first picture, the clip's still stands in for it: no black box.
    showStill(name);
    m_logger.log(QStringLiteral("Added player layer to view"), LogLevel::debug, __FILE__, QString::fromLatin1(kLoad),
                 __LINE__);
    // The surface may start the same clip again by itself and report started twice; the flag keeps
    // the log to one line per load.
    m_startedPlaying = false;
    video->play(*path, {
                           .started =
                               [this] {
                                   if (!m_startedPlaying) {
                                       m_startedPlaying = true;
                                       m_logger.log(QStringLiteral("Started playing video"), LogLevel::debug, __FILE__,
                                                    QString::fromLatin1(kLoad), __LINE__);
                                   }
                               },
                           .firstFrame = [this] { m_still->hide(); },
                           .looped = [this] { Q_EMIT looped(); },
                           .failed = [this](const QString& why) { failToPlay(why); },
                       });
}

void VideoPlayerView::failToPlay(const QString& why)
{
    // An empty reason leaves out the brackets; "no video module" gives "intro.mp4 (no video
    // module)".
    m_logger.log(QStringLiteral("Could not play video file: ") + m_fileName +
                     (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')),
                 LogLevel::error, __FILE__, QString::fromLatin1(kLoad), __LINE__);
    showUnavailable(m_name);
}

void VideoPlayerView::discardPlayer()
{
    // Nothing of the old clip may reach this view any more, its loop included.
    if (m_surface) {
        // Only the clip goes; the surface and its window stay for the next load.
        m_surface->discard();
    }
}

void VideoPlayerView::showUnavailable(const QString& name)
{
    // The video window is native: it would cover the still and the text.
    if (m_surface) {
        m_surface->widget()->hide();
    }
    showStill(name);
    m_fallbackLabel->show();
    // Must follow showStill, which raises the still above everything, the message included.
    m_fallbackLabel->raise();
    placeFallback();
}

void VideoPlayerView::showStill(const QString& name)
{
    const std::optional<QString> stillPath = m_resources.path(name, QStringLiteral("jpg"));
    // A missing or unreadable picture gives a null pixmap, which hides the still.
    m_stillPicture = stillPath ? QPixmap(*stillPath) : QPixmap();
    m_still->setVisible(!m_stillPicture.isNull());
    m_still->raise();
    placeFallback();
}

void VideoPlayerView::placeFallback()
{
    m_still->setGeometry(rect());
    if (!m_stillPicture.isNull()) {
        // Scales from the kept original, so repeated resizes do not blur it. A 1600x900 picture in
        // a 400x400 view becomes 711x400, and the label cuts off the sides.
        m_still->setPixmap(m_stillPicture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    m_fallbackLabel->adjustSize();
    m_fallbackLabel->move((width() - m_fallbackLabel->width()) / 2, (height() - m_fallbackLabel->height()) / 2);
}

void VideoPlayerView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    applyMask();
}

void VideoPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_surface) {
        m_surface->widget()->setGeometry(rect());
    }
    placeFallback();
    applyMask();
}

void VideoPlayerView::applyMask()
{
    if (m_cornerRadius <= 0 || size().isEmpty()) {
        clearMask();
        m_still->clearMask();
        return;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // Rounded to whole pixels: the region is a hard-edged shape in this view's coordinates. The
    // still and the video fill the same bounds from the same origin, so they take it unchanged.
    const QRegion region(rounded.toFillPolygon().toPolygon());
    setMask(region);
    m_still->setMask(region);
    if (m_surface) {
        m_surface->widget()->setMask(region);
    }
}
