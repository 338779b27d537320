/*
 * Builds a page that lies over its parent and moves it sideways by animating its position. The
 * buttons, Escape and a long enough drag only emit signals; the owner answers a close request by
 * calling slideOut(), and slidOut follows when that movement ends. Drags and slides both move the
 * same widget, so a drag stops a running slide and each slide starts from wherever the widget is.
 * Once closing has begun, Escape and new drags are ignored.
 */
#include "DemoOverlay.h"

#include "VideoPlayerView.h"
#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Distance the pointer must travel, in any direction, before a press counts as a drag.
constexpr qreal kDragThreshold = 10;

// The label is returned without a parent; the layout it is added to gives it one.
QLabel* secondaryLabel(const QString& text, int points)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(AppStyle::systemFont(points));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, AppStyle::secondaryText(colors));
    label->setPalette(colors);
    return label;
}

} // namespace

DemoOverlayContent DemoOverlayContent::SpellSetupVideoView()
{
    return {QStringLiteral("Spell Setup"),
            QStringLiteral("Use spell template button to create your first spell in seconds"),
            QStringLiteral("spell-setup-demo"),
            QStringLiteral("💡 Pro tip: Start with simple spells and gradually make them more specific to your needs"),
            QStringLiteral("Open Spellbook"),
            QStringLiteral("arrow.right"),
            std::nullopt};
}

DemoOverlayContent DemoOverlayContent::SpellCastingDemoView(const ShortcutText& shortcutText)
{
    QString keys = ShortcutTexts::inSentence(shortcutText, ShortcutName::castSpell());
    // Spaces out the joined keys for reading: "Alt+S" becomes "Alt + S".
    keys.replace(QLatin1Char('+'), QStringLiteral(" + "));
    return {QStringLiteral("Try Spell Casting"),
            QStringLiteral("Watch how to cast spells in real applications"),
            QStringLiteral("spell-linkedin-demo"),
            QStringLiteral("💡 Pro tip: Press %1 in any text field to cast a spell!").arg(keys),
            QStringLiteral("Try on LinkedIn"),
            QStringLiteral("arrow.up.right"),
            QStringLiteral("Make sure you have a spell active for LinkedIn")};
}

DemoOverlayContent DemoOverlayContent::PersonalizeVideoView()
{
    return {QStringLiteral("Personalize Your Spell"),
            QStringLiteral("Add your personal information to help Quorbelle create more personalized responses"),
            QStringLiteral("spell-setup-personalize"),
            std::nullopt,
            QStringLiteral("Personalize Now"),
            QStringLiteral("arrow.right"),
            std::nullopt};
}

DemoOverlay::DemoOverlay(const DemoOverlayContent& content, ResourceManager& resources, Logger& logger, QWidget* parent)
    : QWidget(parent)
    , m_back(new QPushButton(QStringLiteral("Back")))
    , m_main(new QPushButton(content.buttonText))
    , m_video(new VideoPlayerView(resources, logger))
    , m_slide(this, "pos")
{
    // A child widget is see-through by default; the filled background hides what lies beneath.
    setAutoFillBackground(true);
    const QColor accent = AppStyle::accent(palette());

    // Header: Back, the title centred between Back and a blank of Back's width.
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFont(AppStyle::systemFont(16, QFont::Medium));
    m_back->setIcon(Symbol::icon(QStringLiteral("chevron.left"), accent));
    m_back->setIconSize(QSize(14, 14));
    m_back->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 0 0 0 4px; }").arg(accent.name()));
    auto* title = new QLabel(content.title);
    title->setFont(AppStyle::systemFont(18, QFont::DemiBold));
    auto* balance = new QWidget;
    // The hint has to be read after the font, icon and style sheet are set, because each of them
    // changes it. If Back asks for 70 pixels, the blank takes 70 too and the stretches on both
    // sides of the title come out equal.
    balance->setFixedWidth(m_back->sizeHint().width());

    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(24, 16, 24, 16);
    headerRow->addWidget(m_back);
    headerRow->addStretch(1);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(balance);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    // The line is a 1-pixel-high widget filled with its own window colour, so without the
    // automatic fill nothing would be drawn.
    divider->setAutoFillBackground(true);
    QPalette dividerColor = divider->palette();
    dividerColor.setColor(QPalette::Window, AppStyle::withOpacity(AppStyle::secondaryText(dividerColor), 0.1));
    divider->setPalette(dividerColor);

    // Body: the explanation, the clip (and its tip), then the button at the bottom.
    auto* description = secondaryLabel(content.description, 16);
    description->setAlignment(Qt::AlignHCenter);
    description->setContentsMargins(32, 40, 32, 0);

    m_video->setFixedSize(498, 280);
    m_video->setCornerRadius(12);
    m_video->loadVideo(content.videoName, QStringLiteral("mp4"));
    auto* media = new QVBoxLayout;
    media->setContentsMargins(32, 0, 32, 0);
    media->setSpacing(16);
    media->addWidget(m_video, 0, Qt::AlignHCenter);
    // The tip and the note further down are built only when the content has them; otherwise no
    // empty label or gap is left.
    if (content.tip) {
        auto* tip = secondaryLabel(*content.tip, 14);
        tip->setObjectName(QStringLiteral("tip"));
        tip->setFixedWidth(498);
        tip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 12px 16px; }")
                               .arg(AppStyle::controlBackground(palette()).name()));
        media->addWidget(tip, 0, Qt::AlignHCenter);
    }

    m_main->setCursor(Qt::PointingHandCursor);
    m_main->setFont(AppStyle::systemFont(16, QFont::DemiBold));
    m_main->setIcon(Symbol::icon(content.buttonSymbol, Qt::white));
    m_main->setIconSize(QSize(14, 14));
    // The symbol follows the text.
    m_main->setLayoutDirection(Qt::RightToLeft);
    m_main->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: white; background: %1; border: none; border-radius: 10px; padding: 14px; }")
            .arg(accent.name()));
    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(32, 0, 32, 32);
    actions->setSpacing(12);
    actions->addWidget(m_main);
    if (content.note) {
        auto* note = secondaryLabel(*content.note, 12);
        note->setObjectName(QStringLiteral("note"));
        note->setAlignment(Qt::AlignHCenter);
        actions->addWidget(note);
    }

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(headerRow);
    page->addWidget(divider);
    auto* body = new QVBoxLayout;
    body->setSpacing(32);
    body->addWidget(description);
    body->addLayout(media);
    body->addStretch(1);
    body->addLayout(actions);
    page->addLayout(body, 1);

    connect(m_back, &QPushButton::clicked, this, &DemoOverlay::closeRequested);
    connect(m_main, &QPushButton::clicked, this, &DemoOverlay::mainActionTriggered);
    // The animation also finishes after sliding in and after springing back, so slidOut is sent
    // only once closing has begun. A slide that is stopped midway does not finish and sends
    // nothing.
    connect(&m_slide, &QPropertyAnimation::finished, this, [this] {
        if (m_closing) {
            Q_EMIT slidOut();
        }
    });
}

// For a width of 600 the limit is 180: a translation of 180 stays and 181 closes.
bool DemoOverlay::decideDragEnd(qreal translationX, qreal width)
{
    return translationX > 0.3 * width;
}

// With an offset of 40, a translation of 55 gives 55, while 0 or -5 leaves 40.
qreal DemoOverlay::dragOffset(qreal translationX, qreal currentOffset)
{
    return translationX > 0 ? translationX : currentOffset;
}

void DemoOverlay::slideIn()
{
    // The keyboard comes along into the overlay.
    m_main->setFocus(Qt::OtherFocusReason);
    // Placed just past its own right edge first, because slideTo() starts from the current
    // position. The overlay must already have its final size here, or it would start from the
    // wrong place.
    move(width(), 0);
    QEasingCurve spring(QEasingCurve::OutBack);
    // The curve runs a little past the target and settles back; 0.6 makes that milder than the
    // curve's default overshoot.
    spring.setOvershoot(0.6);
    slideTo(0, 500, spring);
}

void DemoOverlay::slideOut()
{
    // Set before the slide starts, so that its end is reported and no new drag can stop it on the
    // way.
    m_closing = true;
    // The parent's width puts the overlay wholly out of the parent's view; without a parent its
    // own width has to do.
    slideTo(parentWidget() ? parentWidget()->width() : width(), 500, QEasingCurve::InOutCubic);
}

// Moves to `x` at the top edge from wherever the overlay is now, so a slide that interrupts
// another, or follows a drag, carries on without a jump.
void DemoOverlay::slideTo(int x, int milliseconds, const QEasingCurve& curve)
{
    m_slide.stop();
    m_slide.setDuration(milliseconds);
    m_slide.setEasingCurve(curve);
    m_slide.setStartValue(pos());
    m_slide.setEndValue(QPoint(x, 0));
    m_slide.start();
}

void DemoOverlay::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier, or while closing, goes to the base class like any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_closing) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DemoOverlay::focusNextPrevChild(bool)
{
    // Two buttons: either way, the other one.
    QWidget* other = m_main->hasFocus() ? static_cast<QWidget*>(m_back) : m_main;
    other->setFocus(Qt::TabFocusReason);
    // Reports the focus as handled, so that Qt does not look for another widget outside the
    // overlay.
    return true;
}

void DemoOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_closing) {
        // Kept in global coordinates because the overlay moves with the pointer; local positions
        // would shift during the drag and falsify the translation.
        m_pressAt = event->globalPosition();
    }
}

void DemoOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt) {
        return;
    }
    const QPointF translation = event->globalPosition() - *m_pressAt;
    // The distance counts only until the drag has begun, so coming back to within 10 pixels of the
    // start still moves the overlay. Going 6 right and 8 down makes exactly 10 and is enough.
    if (!m_isDragging && QLineF(QPointF(), translation).length() < kDragThreshold) {
        return;
    }
    // Only a move to the right starts a drag; one to the left or straight down leaves the offset
    // as it was.
    if (translation.x() > 0) {
        m_isDragging = true;
    }
    m_dragOffset = dragOffset(translation.x(), m_dragOffset);
    // A slide still running would otherwise overwrite the dragged position at its next step.
    m_slide.stop();
    move(qRound(m_dragOffset), 0);
}

void DemoOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt) {
        return;
    }
    const qreal translationX = (event->globalPosition() - *m_pressAt).x();
    // The distance is measured again because the last stretch may arrive with the release itself.
    // It counts in any direction, so a move left or down also ends in the spring back below.
    const bool passedThreshold =
        m_isDragging || QLineF(QPointF(), event->globalPosition() - *m_pressAt).length() >= kDragThreshold;
    // Cleared before any signal goes out, so whoever handles it finds the drag over.
    m_pressAt.reset();
    m_isDragging = false;
    if (!passedThreshold) {
        return;
    }
    // Decided by where the pointer is let go, not by the furthest point reached: at a width of
    // 600, dragging to 300 and returning to 50 springs back. When it closes, the overlay stays
    // where it was dropped and slideOut() continues from there.
    if (decideDragEnd(translationX, width())) {
        Q_EMIT closeRequested();
        return;
    }
    // Zero at once, while the widget itself still takes 400 ms to get back.
    m_dragOffset = 0;
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(0.6);
    slideTo(0, 400, spring);
}
