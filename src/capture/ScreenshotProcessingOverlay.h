#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <optional>

class AnimationView;
class Logger;
class ProcessingPanel;
class ResourceManager;
class Sound;
class ThumbnailView;
class WindowSystem;

// The panels shown while captures are processed: at the bottom-right corner of the screen under
// the pointer, the capture's thumbnail with a looping scanner animation over it; when the capture
// is done the panel waits briefly, fades out and clicks. One panel per capture identifier, so
// several can be on screen at once. Main thread only.
class ScreenshotProcessingOverlay {
public:
    ScreenshotProcessingOverlay(WindowSystem& windowSystem, ResourceManager& resources, Sound& sound, Logger& logger);
    ~ScreenshotProcessingOverlay();
    ScreenshotProcessingOverlay(const ScreenshotProcessingOverlay&) = delete;
    ScreenshotProcessingOverlay& operator=(const ScreenshotProcessingOverlay&) = delete;

    // Shows the panel for `id`, replacing one already shown for it. `isText` tells that the image
    // is the picture of copied text rather than a screen capture. The panel exists when this
    // returns, so a hide that follows at once always finds it.
    void showProcessing(const QImage& screenshot, const QUuid& id, bool isText);
    // Waits 0.4 s, then fades the panel of `id` out, clicking as the fade starts, and forgets it
    // once the fade has ended. Returns when the fade has started; nothing for an unknown id.
    QCoro::Task<> hideProcessing(QUuid id);

    // The thumbnail's width in points: the full width for text, otherwise the image's share of
    // the main screen's width (2560 without a screen) scaled to the full width, between the
    // minimum and the full width.
    static int thumbnailWidth(bool isText, int imagePixelWidth, const std::optional<QRect>& mainScreen);
    // The panel's top-left corner: `padding` from the right and bottom edges of the first screen
    // holding the pointer, else of the main screen; (0, 0) without either.
    static QPoint panelOrigin(const QPoint& pointer, const QList<QRect>& screens,
                              const std::optional<QRect>& mainScreen, const QSize& panelSize);

    const QHash<QUuid, QPointer<ProcessingPanel>>& panels() const { return m_panels; }
    const QHash<QUuid, QPointer<ThumbnailView>>& thumbnails() const { return m_thumbnails; }
    const QHash<QUuid, QPointer<AnimationView>>& animationViews() const { return m_animationViews; }

    static constexpr int kThumbnailHeight = 100;
    static constexpr int kFullScreenWidth = 160;
    static constexpr int kMinThumbnailWidth = 80;
    static constexpr int padding = 20;
    static constexpr int iconSize = 48;
    static constexpr double kMinimumAnimationDuration = 0.4;

private:
    void forget(const QUuid& id);
    void addAnimation(const QUuid& id, ProcessingPanel& panel);

    WindowSystem& m_windowSystem;
    ResourceManager& m_resources;
    Sound& m_sound;
    Logger& m_logger;
    // A panel is deleted with its entry; QPointer tells a hide that resumes after the overlay
    // replaced or dropped it.
    QHash<QUuid, QPointer<ProcessingPanel>> m_panels;
    QHash<QUuid, QPointer<ThumbnailView>> m_thumbnails;
    QHash<QUuid, QPointer<AnimationView>> m_animationViews;
};
