#include "CaptureImagePool.h"

CaptureImagePool::CaptureImagePool()
{
    m_release.setSingleShot(true);
    m_release.setInterval(kKeptFor);
    QObject::connect(&m_release, &QTimer::timeout, [this] { m_images.clear(); });
}

QImage CaptureImagePool::take(const QSize& size, QImage::Format format)
{
    m_release.start();
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        const QImage& image = m_images.at(i);
        if (image.isDetached() && image.size() == size && image.format() == format) {
            return m_images.takeAt(i);
        }
    }
    return QImage(size, format);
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
}
