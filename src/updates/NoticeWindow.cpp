/*
 * Draws a borderless notice card with its shadow and keeps the window, the content area and the
 * window's shape in step. The window is larger than the card by shadowOffset on both axes: the
 * constructor and fitToContent add the offset, and cardRect takes it off again for painting and
 * layout. A size change reaches resizeEvent, which places the content and reshapes the window.
 */
#include "NoticeWindow.h"

#include "ui/AppStyle.h"
#include "ui/DialogKeys.h"
#include "ui/FocusRing.h"
#include "ui/WindowGrips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

QFont NoticeWindow::systemFont(qreal points, QFont::Weight weight)
{
    // The design's points are pixels at the usual scale.
    QFont font = QApplication::font();
    // Whole pixels only: 13.5 becomes 14.
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

NoticeWindow::NoticeWindow(QSize cardSize, int borderWidth)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_content(new QWidget(this))
    , m_dialogKeys(new DialogKeys(this))
    , m_cardSize(cardSize)
    , m_borderWidth(borderWidth)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, white());
    colors.setColor(QPalette::WindowText, black());
    colors.setColor(QPalette::Text, black());
    setPalette(colors);
    setFixedSize(cardSize + QSize(shadowOffset, shadowOffset));
    new WindowGrips(this);
    // Its large buttons draw no focus of their own.
    new FocusRing(this);
}

void NoticeWindow::fitToContent()
{
    // Nested layouts keep their last answer until the event loop turns: ask them afresh.
    for (QLayout* layout : m_content->findChildren<QLayout*>()) {
        layout->invalidate();
    }
    // The designed size is the minimum: a 400 by 160 card whose content asks for 380 by 200
    // becomes 400 by 200.
    QSize card = m_cardSize.expandedTo(m_content->sizeHint());
    if (m_content->hasHeightForWidth()) {
        // Wrapped text needs more height the narrower it is, so the height is asked for at the
        // final width.
        card.setHeight(std::max(card.height(), m_content->heightForWidth(card.width())));
    }
    // Fixed, so the grips move it from its border rather than resize it.
    setFixedSize(card + QSize(shadowOffset, shadowOffset));
}

void NoticeWindow::setDialogKeys(QPushButton* defaultButton, std::function<void()> onEscape)
{
    m_dialogKeys->setDefaultButton(defaultButton);
    m_dialogKeys->setOnEscape(std::move(onEscape));
}

QPushButton* NoticeWindow::makeButton(const QString& title, QSize faceSize, const QFont& font, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    AppStyle::makeLargeButton(button, true);
    button->setFont(font);
    button->setFixedSize(faceSize);
    return button;
}

void NoticeWindow::centerOnScreen()
{
    // windowHandle() is null until the native window exists.
    QScreen* screen = windowHandle() != nullptr && windowHandle()->screen() != nullptr
                          ? windowHandle()->screen()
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
    // The shadow goes first, because the card must cover most of it.
    painter.fillRect(card.translated(shadowOffset, shadowOffset), shadow());
    painter.fillRect(card, white());
    // A pen straddles its path, so moving in by half the border width keeps the whole stroke on
    // the card: 1.5 for a border of 3.
    const qreal inset = m_borderWidth / 2.0;
    painter.setPen(QPen(black(), m_borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(card).adjusted(inset, inset, -inset, -inset));
}

void NoticeWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect card = cardRect();
    m_content->setGeometry(card);
    // Cuts off the two 4 by 4 corners, top right and bottom left, that neither the card nor its
    // shadow covers.
    setMask(QRegion(card).united(QRegion(card.translated(shadowOffset, shadowOffset))));
}
