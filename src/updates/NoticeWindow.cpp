#include "NoticeWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

QFont NoticeWindow::systemFont(qreal points, QFont::Weight weight)
{
    // The design's points are pixels at the usual scale.
    QFont font = QApplication::font();
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

NoticeWindow::NoticeWindow(QSize cardSize, int borderWidth)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_content(new QWidget(this))
    , m_cardSize(cardSize)
    , m_borderWidth(borderWidth)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, white());
    colors.setColor(QPalette::WindowText, black());
    colors.setColor(QPalette::Text, black());
    setPalette(colors);
    setMinimumSize(cardSize + QSize(shadowOffset, shadowOffset));
    resize(minimumSize());
}

void NoticeWindow::fitToContent()
{
    // Nested layouts keep their last answer until the event loop turns: ask them afresh.
    for (QLayout* layout : m_content->findChildren<QLayout*>()) {
        layout->invalidate();
    }
    QSize card = m_cardSize.expandedTo(m_content->sizeHint());
    if (m_content->hasHeightForWidth()) {
        card.setHeight(std::max(card.height(), m_content->heightForWidth(card.width())));
    }
    resize(card + QSize(shadowOffset, shadowOffset));
}

void NoticeWindow::centerOnScreen()
{
    QScreen* screen = windowHandle() != nullptr && windowHandle()->screen() != nullptr ? windowHandle()->screen()
                                                                                     : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

QRect NoticeWindow::cardRect() const
{
    return rect().adjusted(0, 0, -shadowOffset, -shadowOffset);
}

void NoticeWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect card = cardRect();
    painter.fillRect(card.translated(shadowOffset, shadowOffset), shadow());
    painter.fillRect(card, white());
    const qreal inset = m_borderWidth / 2.0;
    painter.setPen(QPen(black(), m_borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(card).adjusted(inset, inset, -inset, -inset));
}

void NoticeWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect card = cardRect();
    m_content->setGeometry(card);
    setMask(QRegion(card).united(QRegion(card.translated(shadowOffset, shadowOffset))));
}

void NoticeWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

NoticeButton::NoticeButton(const QString& title, QSize faceSize, const QFont& font, QWidget* parent)
    : QPushButton(title, parent)
    , m_faceSize(faceSize)
{
    setFont(font);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize NoticeButton::sizeHint() const
{
    return m_faceSize + QSize(NoticeWindow::shadowOffset, NoticeWindow::shadowOffset);
}

void NoticeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect face(QPoint(0, 0), m_faceSize);
    painter.fillRect(face.translated(NoticeWindow::shadowOffset, NoticeWindow::shadowOffset), NoticeWindow::shadow());
    painter.fillRect(face, isDown() ? QColor(60, 60, 60) : NoticeWindow::black());
    if (hasFocus()) {
        painter.setPen(QPen(NoticeWindow::white(), 1, Qt::DotLine));
        painter.drawRect(face.adjusted(3, 3, -4, -4));
    }
    painter.setPen(NoticeWindow::white());
    painter.setFont(font());
    painter.drawText(face, Qt::AlignCenter, text());
}
