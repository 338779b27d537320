#pragma once

#include <QPixmap>
#include <QWidget>

class Logger;
class QLabel;
class QMediaPlayer;
class QVideoWidget;
class ResourceManager;
class VideoSurface;

// Plays one clip of the application's resources in an endless loop, silent, filling its bounds
// (cropping what overflows), without controls. Its still, when there is one, shows from the load
// until the player has the first picture; a clip that is missing or cannot play keeps showing it
// under "Video preview unavailable": never an empty black box.
//
// The player is made anew for every load, so the loop handler dies with the player it belongs to.
// Qt Multimedia is only loaded, from the video module, by the first load.
class VideoPlayerView : public QWidget {
    Q_OBJECT
public:
    VideoPlayerView(ResourceManager& resources, Logger& logger, QWidget* parent = nullptr);

    // Stops and discards whatever plays, then plays `name`.`extension` of the resources in a loop.
    void loadVideo(const QString& name, const QString& extension);

    // Rounds the corners of the picture (0: square).
    void setCornerRadius(qreal radius);

    // The player of the clip now loaded; null before the first load and after a failed one.
    QMediaPlayer* player() const;
    // The video window; null before the first load.
    QVideoWidget* playerLayer() const;
    QLabel* fallbackLabel() const { return m_fallbackLabel; }
    QLabel* still() const { return m_still; }

Q_SIGNALS:
    // The clip reached its end and started again.
    void looped();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The surface, made (and the video module loaded) on the first need; null without the module.
    VideoSurface* surface();
    void discardPlayer();
    void showUnavailable(const QString& name);
    void showStill(const QString& name);
    void placeFallback();
    void failToPlay(const QString& why);
    void applyMask();

    ResourceManager& m_resources;
    Logger& m_logger;
    // Owned as a child widget.
    VideoSurface* m_surface = nullptr;
    QLabel* m_still;
    QLabel* m_fallbackLabel;
    QPixmap m_stillPicture;
    QString m_fileName;
    QString m_name;
    qreal m_cornerRadius = 0;
    bool m_startedPlaying = false;
};
