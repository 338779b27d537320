#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// A small preview of one frame of a scrolling capture, in the left column of the main screen. The
// newest three stay listed and fade by age; it never takes the focus.
class ThumbnailWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize thumbnailSize{200, 150};
    static constexpr int spacing = 10;
    static constexpr int margin = 20;

    // The newest thumbnails, at most three after each addition, the oldest first.
    static QList<QPointer<ThumbnailWindow>> visibleThumbnails;

    // `index` is the number of thumbnails already shown in this capture; `mainScreen` is in the
    // window system's coordinates.
    ThumbnailWindow(const QImage& image, int index, const QRect& mainScreen);
    ~ThumbnailWindow() override;

    // Where the thumbnail of `index` lies: three rows from the top left, the fourth over the first.
    static QRect frameFor(int index, const QRect& mainScreen);
    // The opacities of `count` listed thumbnails, the oldest first: 1.0 for the newest, 0.35 less
    // for each older one, at least 0.3.
    static QList<qreal> opacities(qsizetype count);
    // Trims the list to the newest three and fades them to their opacities.
    static void arrangeThumbnails();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeTo(qreal opacity);

    QLabel* m_imageView;
    QPointer<QPropertyAnimation> m_fade;
};
