#pragma once

#include <QString>
#include <functional>

class QMediaPlayer;
class QVideoWidget;
class QWidget;

// The media half of a video view, made by the video module (multimedia/), so that Qt Multimedia
// and GStreamer are mapped only once a clip shows: the native video window, filling its bounds
// and cropping what overflows, and for every clip a new silent player that plays it in a loop.
class VideoSurface {
public:
    struct Handlers {
        // The clip has loaded and plays.
        std::function<void()> started;
        // The clip's first picture has reached the video window (once per clip).
        std::function<void()> firstFrame;
        // The clip reached its end and started again.
        std::function<void()> looped;
        // The clip cannot play; the player is gone already.
        std::function<void(const QString& why)> failed;
    };

    virtual ~VideoSurface() = default;
    // The video window; deleting it deletes the surface (it is owned like any child widget).
    virtual QWidget* widget() = 0;
    virtual QVideoWidget* videoWidget() = 0;
    // The player of the clip now playing; null when none plays.
    virtual QMediaPlayer* player() const = 0;
    // Discards the clip that plays, then plays the file at `path` in a loop.
    virtual void play(const QString& path, Handlers handlers) = 0;
    // Discards the clip that plays: nothing of it reaches its handlers any more.
    virtual void discard() = 0;
};

// The module's entry point: a new surface, a child of `parent`.
#define VIDEO_MODULE_FILE "quorbelle-multimedia-video.so"
#define MAKE_VIDEO_SURFACE_SYMBOL "quorbelle_make_video_surface"
using MakeVideoSurfaceFunction = VideoSurface* (*)(QWidget* parent);
