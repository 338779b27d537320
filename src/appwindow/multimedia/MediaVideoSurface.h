#pragma once

#include "appwindow/VideoSurface.h"

#include <QPointer>
#include <QVideoWidget>

class QMediaPlayer;
class QRhi;

// A video surface on Qt Multimedia. Playing is asked for once the clip has loaded: asked at once,
// GStreamer sometimes never starts. The player is made anew per clip, so its end-of-clip
// connection, the loop, dies with it: one loop per clip whatever was loaded before.
class MediaVideoSurface : public QVideoWidget, public VideoSurface {
public:
    explicit MediaVideoSurface(QWidget* parent);

    QWidget* widget() override { return this; }
    QVideoWidget* videoWidget() override { return this; }
    QMediaPlayer* player() const override;
    void play(const QString& path, Handlers handlers) override;
    void discard() override;

private:
    void onMediaStatus(int status, const Handlers& handlers);
    void fail(const QString& why, const Handlers& handlers);

    QPointer<QMediaPlayer> m_player;
    QMetaObject::Connection m_firstFrame;
    QString m_path;
    // The video window's drawing context when the clip was handed to the player.
    QRhi* m_contextAtStart = nullptr;
};
