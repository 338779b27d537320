/*
 * Shows one frame of a capture as a small frameless window and manages the column such windows
 * form. The constructor places the window, fills it with a scaled picture, sets it transparent and
 * adds it to the static visibleThumbnails list. arrangeThumbnails then trims that list and gives
 * each entry its opacity by age, which fadeTo animates. The list is shared by all instances
 * without a lock, and the destructor takes its own entry out.
 */
#include "ThumbnailWindow.h"

#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <algorithm>

namespace {

constexpr int kFadeMilliseconds = 200;
constexpr int kRows = 3;
constexpr qreal kBackgroundAlpha = 0.9;

} // namespace

QList<QPointer<ThumbnailWindow>> ThumbnailWindow::visibleThumbnails;

ThumbnailWindow::ThumbnailWindow(const QImage& image, int index, const QRect& mainScreen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_imageView(new QLabel(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frameFor(index, mainScreen));

    m_imageView->setGeometry(rect());
    m_imageView->setAlignment(Qt::AlignCenter);
    // Scaled in device pixels: at a ratio of 2 the picture fits 400 by 300 pixels, and the ratio
    // set on the pixmap shows it at 200 by 150 again, sharp.
    QPixmap preview = QPixmap::fromImage(
        image.scaled(thumbnailSize * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    preview.setDevicePixelRatio(devicePixelRatioF());
    m_imageView->setPixmap(preview);

    // Must come before arrangeThumbnails, whose fade starts from the opacity the window has then.
    setWindowOpacity(0);
    visibleThumbnails.append(this);
    arrangeThumbnails();
}

ThumbnailWindow::~ThumbnailWindow()
{
    visibleThumbnails.removeAll(this);
}

QRect ThumbnailWindow::frameFor(int index, const QRect& mainScreen)
{
    // With heights of 150, rows 0, 1 and 2 start 30, 190 and 350 below the screen's top; index 3
    // gives row 0 again.
    const int row = index % kRows;
    return QRect(mainScreen.left() + margin,
                 mainScreen.top() + margin + spacing + row * (thumbnailSize.height() + spacing), thumbnailSize.width(),
                 thumbnailSize.height());
}

QList<qreal> ThumbnailWindow::opacities(qsizetype count)
{
    QList<qreal> values;
    for (qsizetype position = 0; position < count; ++position) {
        // For three entries the ages are 2, 1 and 0, giving 0.3, 0.65 and 1.0.
        const qsizetype age = count - 1 - position;
        values.append(age == 0 ? 1.0 : std::max(0.3, 1.0 - 0.35 * qreal(age)));
    }
    return values;
}

void ThumbnailWindow::arrangeThumbnails()
{
    visibleThumbnails.removeAll(nullptr);
    // Dropped from the list, a thumbnail stays where it is until the capture clears them all.
    while (visibleThumbnails.size() > kRows) {
        visibleThumbnails.removeFirst();
    }
    const QList<qreal> values = opacities(visibleThumbnails.size());
    for (qsizetype position = 0; position < visibleThumbnails.size(); ++position) {
        visibleThumbnails[position]->fadeTo(values[position]);
    }
}

void ThumbnailWindow::fadeTo(qreal opacity)
{
    // Without a compositor the opacity is kept but not seen.
    if (m_fade) {
        m_fade->stop();
    }
    // No start value is set, so the fade runs from the current opacity and an interrupted one goes
    // on without a jump.
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(kFadeMilliseconds);
    m_fade->setEndValue(opacity);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThumbnailWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(kBackgroundAlpha);
    painter.fillRect(rect(), background);
}
