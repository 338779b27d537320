#include "MediaVideoSurface.h"

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

extern "C" Q_DECL_EXPORT VideoSurface* quorbelle_make_video_surface(QWidget* parent)
{
    return new MediaVideoSurface(parent);
}

MediaVideoSurface::MediaVideoSurface(QWidget* parent)
    : QVideoWidget(parent)
{
    setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
}

QMediaPlayer* MediaVideoSurface::player() const
{
    return m_player;
}

void MediaVideoSurface::play(const QString& path, Handlers handlers)
{
    discard();
    m_path = path;
    m_contextAtStart = videoSink()->rhi();
    // No audio output: the clips are silent.
    m_player = new QMediaPlayer(this);
    m_player->setVideoOutput(this);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this, handlers](QMediaPlayer::MediaStatus status) { onMediaStatus(status, handlers); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this, handlers](QMediaPlayer::Error, const QString& message) { fail(message, handlers); });
    m_firstFrame =
        connect(videoSink(), &QVideoSink::videoFrameChanged, this, [this, handlers](const QVideoFrame& frame) {
            if (frame.isValid()) {
                disconnect(m_firstFrame);
                handlers.firstFrame();
            }
        });
    m_player->setSource(QUrl::fromLocalFile(path));
}

void MediaVideoSurface::onMediaStatus(int status, const Handlers& handlers)
{
    switch (static_cast<QMediaPlayer::MediaStatus>(status)) {
    case QMediaPlayer::LoadedMedia:
        m_player->play();
        handlers.started();
        break;
    case QMediaPlayer::EndOfMedia:
        m_player->setPosition(0);
        m_player->play();
        handlers.looped();
        break;
    case QMediaPlayer::InvalidMedia:
        fail(m_player->errorString(), handlers);
        break;
    default:
        break;
    }
}

void MediaVideoSurface::fail(const QString& why, const Handlers& handlers)
{
    if (!m_player) {
        return;
    }
    // The handlers belong to the connection that discarding ends.
    const Handlers kept = handlers;
    if (videoSink()->rhi() != m_contextAtStart) {
        // The video window makes its drawing context when it is first drawn after being shown,
        // later on a busy machine than the clip starts. The player rebuilds its output for the
        // new context under the running stream, which stops with a data stream error: started
        // again, the clip streams into the context the window has now.
        play(m_path, kept);
        return;
    }
    discard();
    kept.failed(why);
}

void MediaVideoSurface::discard()
{
    disconnect(m_firstFrame);
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
}
