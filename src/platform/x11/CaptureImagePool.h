#pragma once

#include <QImage>
#include <QList>
#include <QTimer>
#include <chrono>

// Images for captured pixels, reused once their callers have let go of them. A fresh
// whole-window image is megabytes of new pages, and faulting them in cost more than the capture
// itself on a virtual machine. The images are kept while captures follow one another and freed
// after a pause.
class CaptureImagePool {
public:
    static constexpr std::chrono::milliseconds kKeptFor{3000};
    static constexpr qsizetype kMostKept = 2;

    CaptureImagePool();

    // An image of that size and format that nobody else holds, so filling it copies nothing; its
    // old pixels are left as they were.
    QImage take(const QSize& size, QImage::Format format);
    // Holds on to a filled image, to be taken again once its callers have let go of it.
    void keep(const QImage& image);

    qsizetype keptCount() const { return m_images.size(); }

private:
    QList<QImage> m_images;
    QTimer m_release;
};
