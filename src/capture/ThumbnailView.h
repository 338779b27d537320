#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

// A capture's picture scaled to fit the view with its aspect kept, in a rounded frame with a
// faint white border.
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailView(const QImage& image, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    // The part of the view that the picture covers: where the view is drawn opaque.
    QRegion pictureRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath frame() const;
    // Where the picture goes, its aspect kept, centred.
    QRect pictureRect() const;

    QImage m_image;
    // The image at the size it is drawn: scaling a full capture at every animation frame would
    // stall the main thread.
    QImage m_scaled;
};
