#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QTimer>
#include <chrono>

// Images for captured pixels, reused once their callers have let go of them. A fresh
// whole-window image is megabytes of new pages, and faulting them in cost more than the capture
// itself on a virtual machine. Captures come in runs (a paste's two, a scrolled capture's frames):
// while the caller still holds one image, the next is made and faulted in on a worker. The images
// are kept while captures follow one another and freed after a pause.
//
// The next image is begun a moment after a capture, not at once: what follows a capture at once
// is its encoding, which a paste's request waits for after its second capture, and on a loaded
// machine with few cores making an image nobody takes held that encoding up by 50 ms.
class CaptureImagePool {
public:
    static constexpr std::chrono::milliseconds kKeptFor{3000};
    static constexpr qsizetype kMostKept = 2;
    static constexpr std::chrono::milliseconds kNextImageAfter{100};

    CaptureImagePool();

    // An image of that size and format that nobody else holds, so filling it copies nothing; its
    // old pixels are left as they were.
    QImage take(const QSize& size, QImage::Format format);
    // Holds on to a filled image, to be taken again once its callers have let go of it, and after
    // a moment starts making the image the next capture of that size will take.
    void keep(const QImage& image);

    // Starts making an image of that size, unless a free one is kept already.
    void prepare(const QSize& size, QImage::Format format);

    qsizetype keptCount() const { return m_images.size(); }
    bool isMakingSpare() const { return m_spare.isValid(); }

private:
    bool holdsFreeImage(const QSize& size, QImage::Format format) const;

    QList<QImage> m_images;
    QFuture<QImage> m_spare;
    QTimer m_release;
    QTimer m_nextImage;
    QSize m_nextSize;
    QImage::Format m_nextFormat = QImage::Format_Invalid;
};
