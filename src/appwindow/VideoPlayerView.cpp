#include "VideoPlayerView.h"

#include "core/Logger.h"
#include "core/ResourceManager.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPainterPath>
#include <QResizeEvent>
#include <QUrl>
#include <QVideoWidget>

namespace {

constexpr char kLoad[] = "loadVideo(named:extension:)";

} // namespace

VideoPlayerView::VideoPlayerView(ResourceManager& resources, Logger& logger, QWidget* parent)
    : QWidget(parent)
    , m_resources(resources)
    , m_logger(logger)
    , m_still(new QLabel(this))
    , m_fallbackLabel(new QLabel(this))
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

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
    return m_player;
}

void VideoPlayerView::loadVideo(const QString& name, const QString& extension)
{
    discardPlayer();
    m_name = name;
    m_fileName = name + QLatin1Char('.') + extension;

    const std::optional<QString> path = m_resources.path(name, extension);
    if (!path) {
        m_logger.log(QStringLiteral("Could not find video file: ") + m_fileName, LogLevel::error, __FILE__,
                     QString::fromLatin1(kLoad), __LINE__);
        showUnavailable(name);
        return;
    }

    m_fallbackLabel->hide();
    m_still->hide();
    m_stillPicture = QPixmap();
    m_logger.log(QStringLiteral("Loading video from path: ") + *path, LogLevel::debug, __FILE__,
                 QString::fromLatin1(kLoad), __LINE__);

    if (!m_playerLayer) {
        m_playerLayer = new QVideoWidget(this);
        m_playerLayer->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_playerLayer->setGeometry(rect());
        applyMask();
    }
    m_playerLayer->show();
    m_player = new QMediaPlayer(this);
    m_player->setVideoOutput(m_playerLayer);
    m_logger.log(QStringLiteral("Added player layer to view"), LogLevel::debug, __FILE__, QString::fromLatin1(kLoad),
                 __LINE__);

    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        onMediaStatus(status);
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) { failToPlay(message); });
    m_startedPlaying = false;
    // Playing is asked for once the clip has loaded: asked at once, GStreamer sometimes never starts.
    m_player->setSource(QUrl::fromLocalFile(*path));
}

void VideoPlayerView::onMediaStatus(int status)
{
    switch (static_cast<QMediaPlayer::MediaStatus>(status)) {
    case QMediaPlayer::LoadedMedia:
        m_player->play();
        if (!m_startedPlaying) {
            m_startedPlaying = true;
            m_logger.log(QStringLiteral("Started playing video"), LogLevel::debug, __FILE__,
                         QString::fromLatin1(kLoad), __LINE__);
        }
        break;
    case QMediaPlayer::EndOfMedia:
        m_player->setPosition(0);
        m_player->play();
        Q_EMIT looped();
        break;
    case QMediaPlayer::InvalidMedia:
        failToPlay(m_player->errorString());
        break;
    default:
        break;
    }
}

void VideoPlayerView::failToPlay(const QString& why)
{
    if (!m_player) {
        return;
    }
    m_logger.log(QStringLiteral("Could not play video file: ") + m_fileName +
                     (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')),
                 LogLevel::error, __FILE__, QString::fromLatin1(kLoad), __LINE__);
    discardPlayer();
    showUnavailable(m_name);
}

void VideoPlayerView::discardPlayer()
{
    if (m_player) {
        // Nothing of the old clip may reach this view any more, its loop included.
        m_player->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
}

void VideoPlayerView::showUnavailable(const QString& name)
{
    // The video window is native: it would cover the still and the text.
    if (m_playerLayer) {
        m_playerLayer->hide();
    }
    const std::optional<QString> stillPath = m_resources.path(name, QStringLiteral("jpg"));
    m_stillPicture = stillPath ? QPixmap(*stillPath) : QPixmap();
    m_still->setVisible(!m_stillPicture.isNull());
    m_fallbackLabel->show();
    m_fallbackLabel->raise();
    placeFallback();
}

void VideoPlayerView::placeFallback()
{
    m_still->setGeometry(rect());
    if (!m_stillPicture.isNull()) {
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
    if (m_playerLayer) {
        m_playerLayer->setGeometry(rect());
    }
    placeFallback();
    applyMask();
}

void VideoPlayerView::applyMask()
{
    if (m_cornerRadius <= 0 || size().isEmpty()) {
        clearMask();
        return;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    const QRegion region(rounded.toFillPolygon().toPolygon());
    setMask(region);
    if (m_playerLayer) {
        m_playerLayer->setMask(region);
    }
}
