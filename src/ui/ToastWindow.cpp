/*
 * Builds a toast completely in its constructor: symbol and text are set, the layout fixes the
 * size, and the window is placed from that size. show() then displays it and starts the timer
 * whose close() also deletes it. The window background is translucent, so paintEvent() supplies
 * the dark fill itself.
 */
#include "ToastWindow.h"

#include "ToastPlacement.h"
#include "ToastSymbol.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {

// Used for the window's fill and for the symbol's mark, so the mark looks cut through to the
// window.
const QColor background = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.95f);
constexpr int maximumTextWidth = 500;
constexpr int symbolSize = 18;

} // namespace

ToastWindow::ToastWindow(const QString& message, ToastKind kind)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_messageLabel(new QLabel(this))
    , m_iconView(new QLabel(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // Lets the alpha of 0.95 in `background` show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    m_iconView->setPixmap(ToastSymbol::pixmap(kind, symbolSize, devicePixelRatioF(), background));

    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    m_messageLabel->setFont(font);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setText(message);
    m_messageLabel->setWordWrap(true);
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_messageLabel->setPalette(palette);
    // A short message keeps its own width; a long one wraps into lines of at most 500 pixels.
    const int textWidth = QFontMetrics(font).size(0, message).width() + 1;
    // A message measured at 320 pixels gets 321, one at 900 gets 500 and wraps. With the width
    // fixed, the wrapped text determines the label's height.
    m_messageLabel->setFixedWidth(std::min(textWidth, maximumTextWidth));

    auto* stack = new QHBoxLayout(this);
    stack->setSpacing(8);
    stack->setContentsMargins(16, 12, 16, 12);
    stack->addWidget(m_iconView, 0, Qt::AlignVCenter);
    stack->addWidget(m_messageLabel, 0, Qt::AlignVCenter);
    // Keeps the window at the layout's size hint, so it cannot be resized.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    // Must come before placing, which reads size().
    adjustSize();
    placeNearPointer();
}

void ToastWindow::show(double duration)
{
    // Qualified because show(double) hides the base class's show().
    QWidget::show();
    raise();
    // Rounded to whole milliseconds, so 1.5 seconds gives 1500. With `this` as context, the timer
    // does nothing if the toast is destroyed first.
    QTimer::singleShot(std::chrono::milliseconds(qRound64(duration * 1000)), this, &QWidget::close);
}

void ToastWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

QList<QRect> ToastWindow::panelsInUse() const
{
    // Our floating panels that take the keyboard (the chat popup, a preview, the shortcut panel):
    // a toast over them would hide what the user is working with.
    QList<QRect> panels;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowFlags flags = window->windowFlags();
        // Window types share bits, so the whole type is compared after masking instead of testing
        // for Qt::Tool alone. Toasts are of type Qt::ToolTip, so an earlier toast still on screen
        // is not counted as a panel.
        if (window != this && window->isVisible() && (flags & Qt::WindowType_Mask) == Qt::Tool &&
            !flags.testFlag(Qt::WindowDoesNotAcceptFocus)) {
            panels << window->frameGeometry();
        }
    }
    return panels;
}

void ToastWindow::placeNearPointer()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the toast stays where it is.
    if (!screen) {
        return;
    }
    move(ToastPlacement::topLeft(QCursor::pos(), size(), screen->availableGeometry(), panelsInUse()));
}
