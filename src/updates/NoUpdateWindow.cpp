/*
 * Shows a small "Up to Date" notice with a message and an OK button, in a window that is built
 * once and then reused. The constructor lays out the fixed parts, and present fills in the
 * message, fits the size and brings the window to the front. OK, the dialog keys and the window
 * manager's close button each only hide it, so present can be called again on the same object.
 */
#include "NoUpdateWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The content stack is the parent of the labels and the button, so it has to be created before
// them.
NoUpdateWindow::NoUpdateWindow()
    : NoticeWindow(QSize(WINDOW_WIDTH, WINDOW_HEIGHT), 3)
    , m_contentStack(new QWidget(contentView()))
    , m_titleLabel(new QLabel(QStringLiteral("Up to Date"), m_contentStack))
    , m_messageLabel(new QLabel(QString(), m_contentStack))
    , m_okButton(NoticeWindow::makeButton(QStringLiteral("OK"), QSize(120, BUTTON_HEIGHT),
                                          NoticeWindow::systemFont(14, QFont::Bold), m_contentStack))
{
    setupWindow();
    setupContent();
}

void NoUpdateWindow::setupWindow()
{
    setWindowTitle(QStringLiteral("Up to Date"));
    centerOnScreen();
}

void NoUpdateWindow::setupContent()
{
    m_titleLabel->setFont(NoticeWindow::systemFont(24, QFont::Bold));
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_messageLabel->setFont(NoticeWindow::systemFont(14, QFont::Normal));
    // The message is shown literally; Qt would otherwise guess whether text that looks like markup
    // is rich text.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setAlignment(Qt::AlignHCenter);
    m_messageLabel->setWordWrap(true);
    // The fixed width sets where the message wraps, and present works out the height from it.
    m_messageLabel->setFixedWidth(WINDOW_WIDTH - 2 * HORIZONTAL_PADDING);
    // This is the class's own close, which hides the window, not QWidget::close.
    connect(m_okButton, &QPushButton::clicked, this, &NoUpdateWindow::close);
    setDialogKeys(m_okButton, [this] { close(); });

    auto* stack = new QVBoxLayout(m_contentStack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    stack->addWidget(m_messageLabel, 0, Qt::AlignHCenter);
    stack->addWidget(m_okButton, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(contentView());
    outer->setContentsMargins(HORIZONTAL_PADDING, VERTICAL_PADDING, HORIZONTAL_PADDING, VERTICAL_PADDING);
    outer->addWidget(m_contentStack);
}

// Can be called again while the window is visible: the text is replaced and the window is fitted,
// centred and raised anew.
void NoUpdateWindow::present(const QString& message)
{
    m_messageLabel->setText(message);
    // A wrapping label at a fixed width asks its layout for one line's height: say how many it needs.
    m_messageLabel->setMinimumHeight(m_messageLabel->heightForWidth(m_messageLabel->width()));
    // Needs the label's new minimum height, and has to come before the centring, which depends on
    // the final size.
    fitToContent();
    centerOnScreen();
    QWidget::show();
    raise();
    activateWindow();
    // Puts the keyboard on OK at each showing, wherever the focus was when the window was last
    // hidden.
    m_okButton->setFocus();
}

// Hides without sending a close event, so closeEvent below is not involved.
void NoUpdateWindow::close()
{
    hide();
}

void NoUpdateWindow::closeEvent(QCloseEvent* event)
{
    // The window manager's close only hides it too.
    event->ignore();
    // Ignoring the event stops Qt from closing the window, so it has to be hidden explicitly or it
    // would stay on screen.
    hide();
}
