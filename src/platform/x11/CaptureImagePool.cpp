/*
 * Recycles capture images by reference count: a kept image is free once the pool is its only
 * holder. take() looks through the kept images, then uses the spare from the worker, and allocates
 * only when both fail. keep() stores a filled image and starts the short timer that leads to
 * prepare(), while captures keep pushing back the timer that empties the pool. Nothing is locked,
 * so all calls belong on one thread, with an event loop for the timers.
 */
#include "CaptureImagePool.h"

#include <QtConcurrent/QtConcurrentRun>

CaptureImagePool::CaptureImagePool()
{
    m_release.setSingleShot(true);
    m_release.setInterval(kKeptFor);
    QObject::connect(&m_release, &QTimer::timeout, [this] {
        m_nextImage.stop();
        m_images.clear();
        m_spare = QFuture<QImage>();
    });
    m_nextImage.setSingleShot(true);
    m_nextImage.setInterval(kNextImageAfter);
    QObject::connect(&m_nextImage, &QTimer::timeout, [this] { prepare(m_nextSize, m_nextFormat); });
}

QImage CaptureImagePool::take(const QSize& size, QImage::Format format)
{
    m_release.start();
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        // Has to be a reference: a copy would count as a second holder, and isDetached() would be
        // false for every image.
        const QImage& image = m_images.at(i);
        if (image.isDetached() && image.size() == size && image.format() == format) {
            return m_images.takeAt(i);
        }
    }
    // Begun long enough ago to be ready, or at least as far along as a fresh image would be.
    if (m_spare.isValid()) {
        // Waits for the worker if it has not finished.
        const QImage spare = m_spare.result();
        // Drops the future's own copy, leaving the returned image a single holder; a spare of the
        // wrong size is discarded this way as well.
        m_spare = QFuture<QImage>();
        if (spare.size() == size && spare.format() == format) {
            return spare;
        }
    }
    return QImage(size, format);
}

bool CaptureImagePool::holdsFreeImage(const QSize& size, QImage::Format format) const
{
    return std::any_of(m_images.cbegin(), m_images.cend(), [&](const QImage& image) {
        // Only the pool's own reference left.
        return image.isDetached() && image.size() == size && image.format() == format;
    });
}

void CaptureImagePool::keep(const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    if (m_images.size() >= kMostKept) {
        m_images.removeFirst();
    }
    m_images.append(image);
    m_release.start();
    m_nextSize = image.size();
    m_nextFormat = image.format();
    m_nextImage.start();
}

void CaptureImagePool::prepare(const QSize& size, QImage::Format format)
{
    m_release.start();
    if (m_spare.isValid() || holdsFreeImage(size, format)) {
        return;
    }
    m_spare = QtConcurrent::run([size, format] {
        QImage spare(size, format);
        // Writing every page now is what spares the capture the faults.
        spare.fill(0);
        return spare;
    });
}
