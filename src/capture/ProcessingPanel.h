#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class AnimationView;
class ThumbnailView;

// The small window of one capture being processed: its thumbnail, and the scanner animation
// over it once added. Made like a toast: frameless, on top, never focused and never taking a
// click, so the application in front keeps the keyboard.
class ProcessingPanel : public QWidget {
    Q_OBJECT
public:
    // `translucent`: whether a compositor shows the panel's transparent pixels; without one the
    // panel is cut to its thumbnail's picture.
    ProcessingPanel(const QImage& screenshot, const QSize& size, bool translucent);

    ThumbnailView* thumbnail() const { return m_thumbnail; }
    // Lays the view over the thumbnail: a square as wide as the panel, centred on it vertically.
    void addAnimation(AnimationView* view);

    // Shows the panel without activating it and fades it in.
    void fadeIn();
    // Fades the panel out; `finished` runs once it is transparent.
    void fadeOut(std::function<void()> finished);

private:
    QWidget* m_container;
    ThumbnailView* m_thumbnail;
};
