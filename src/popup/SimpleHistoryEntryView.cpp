/*
 * Lays out a request above its response, each in a bordered frame, with a copy button beside the
 * response. The button's opacity belongs to a graphics effect that a single animation drives, and
 * an event filter on the button turns the pointer's coming and going into fades. A click writes
 * the response label's text to the pasteboard and logs an error when that is refused. The
 * pasteboard and the logger are held by reference, so both must outlive the view.
 */
#include "SimpleHistoryEntryView.h"

#include "core/Logger.h"
#include "platform/Pasteboard.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFadeMilliseconds = 250;

// Adding the label to the container's layout makes the container its parent, so a label created
// without one is deleted with the frame. Plain text format shows tags in a request or response as
// they were written.
QFrame* framed(QLabel* label, QWidget* parent)
{
    auto* container = new QFrame(parent);
    container->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(8, 6, 8, 6);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label, 1);
    return container;
}

} // namespace

// Members are built in the order the header declares them, and the initialisers depend on it: the
// labels exist before framed() takes them, and the effect before the animation that changes it.
SimpleHistoryEntryView::SimpleHistoryEntryView(const QString& request, const QString& response, Pasteboard& pasteboard,
                                               Logger& logger, QWidget* parent)
    : QWidget(parent)
    , m_requestLabel(new QLabel(request))
    , m_responseLabel(new QLabel(response))
    , m_copyButton(new QToolButton())
    , m_responseContainer(framed(m_responseLabel, this))
    , m_requestContainer(framed(m_requestLabel, this))
    , m_copyButtonOpacity(new QGraphicsOpacityEffect(m_copyButton))
    , m_copyButtonFade(new QPropertyAnimation(m_copyButtonOpacity, "opacity", this))
    , m_pasteboard(pasteboard)
    , m_logger(logger)
{
    m_copyButton->setText(QStringLiteral("Copy"));
    m_copyButton->setToolTip(QStringLiteral("Copy response"));
    m_copyButton->setAutoRaise(true);
    m_copyButtonOpacity->setOpacity(restingOpacity);
    m_copyButton->setGraphicsEffect(m_copyButtonOpacity);
    m_copyButtonFade->setDuration(kFadeMilliseconds);
    m_copyButton->installEventFilter(this);
    connect(m_copyButton, &QToolButton::clicked, this, &SimpleHistoryEntryView::copyResponse);
    // This also gives the button its parent. The label has the stretch, so the button stays at its
    // own width on the right.
    m_responseContainer->layout()->addWidget(m_copyButton);
    m_responseContainer->layout()->setAlignment(m_copyButton, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_requestContainer);
    layout->addWidget(m_responseContainer);
}

qreal SimpleHistoryEntryView::copyButtonOpacity() const
{
    return m_copyButtonOpacity->opacity();
}

void SimpleHistoryEntryView::copyResponse()
{
    if (!m_pasteboard.writeText(m_responseLabel->text())) {
        QLOG(m_logger, LogLevel::error, "copyResponse()",
             QStringLiteral("SimpleHistoryEntryView: The pasteboard refused the response"));
    }
}

bool SimpleHistoryEntryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_copyButton && event->type() == QEvent::Enter) {
        fadeCopyButton(hoveredOpacity);
    } else if (watched == m_copyButton && event->type() == QEvent::Leave) {
        fadeCopyButton(restingOpacity);
    }
    // The event is passed on after the fade starts, so the button still reacts to the pointer
    // itself.
    return QWidget::eventFilter(watched, event);
}

void SimpleHistoryEntryView::fadeCopyButton(qreal opacity)
{
    // A fade under way turns around from where it is.
    m_copyButtonFade->stop();
    m_copyButtonFade->setStartValue(m_copyButtonOpacity->opacity());
    m_copyButtonFade->setEndValue(opacity);
    m_copyButtonFade->start();
}
