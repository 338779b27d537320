/*
 * Builds a welcome page whose parts all start transparent, then plays its entrance once, on the
 * first show. Opacity effects made in the constructor are the link between the two: the layout has
 * its full size from the start, and showEvent only animates the effects and the spacer above the
 * icon. Counted from that first show, the icon fades in until 1000 ms and rises until 1800, the
 * texts fade from 1300 to 2300 and the button from 1500 to 2500.
 */
#include "WelcomeStepView.h"

#include "ui/AppStyle.h"
#include "ui/Symbol.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// Height in pixels of the spacer above the icon before it rises.
constexpr int kIconDrop = 60;
}

WelcomeStepView::WelcomeStepView(std::function<void()> onNext, QWidget* parent)
    : QWidget(parent)
    , m_textsOpacity(new QGraphicsOpacityEffect(this))
    , m_buttonOpacity(new QGraphicsOpacityEffect(this))
    , m_getStarted(new QPushButton(QStringLiteral("Get Started")))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 32, 0, 32);
    page->setSpacing(32);

    auto* top = new QVBoxLayout;
    top->setSpacing(16);
    // Without a picture m_iconDrop and m_iconOpacity stay null, and showEvent skips the icon's
    // part.
    if (const auto picture = Symbol::appIcon(64, devicePixelRatioF())) {
        // The icon starts low and rises into place: the space above it shrinks.
        m_iconDrop = new QWidget;
        m_iconDrop->setFixedHeight(kIconDrop);
        top->addWidget(m_iconDrop);
        auto* icon = new QLabel;
        icon->setPixmap(*picture);
        icon->setAlignment(Qt::AlignCenter);
        m_iconOpacity = new QGraphicsOpacityEffect(icon);
        m_iconOpacity->setOpacity(0);
        icon->setGraphicsEffect(m_iconOpacity);
        top->addWidget(icon);
    }

    auto* textsBox = new QWidget;
    auto* texts = new QVBoxLayout(textsBox);
    texts->setContentsMargins(16, 0, 16, 0);
    texts->setSpacing(16);
    texts->addWidget(AppStyle::centredLabel(QStringLiteral("Welcome to Quorbelle"), AppStyle::TextStyle::title2, true));
    texts->addWidget(AppStyle::centredLabel(QStringLiteral("Your personalized AI assistant for seamless productivity"),
                                            AppStyle::TextStyle::title3, true));
    m_textsOpacity->setOpacity(0);
    textsBox->setGraphicsEffect(m_textsOpacity);
    top->addWidget(textsBox);
    page->addLayout(top);

    AppStyle::makeLargeButton(m_getStarted, true);
    // Opacity affects painting only: the button can take focus, keys and clicks before it is
    // visible.
    m_buttonOpacity->setOpacity(0);
    m_getStarted->setGraphicsEffect(m_buttonOpacity);
    // onNext must hold a function, since calling an empty one throws.
    connect(m_getStarted, &QPushButton::clicked, this, [onNext = std::move(onNext)] { onNext(); });
    page->addWidget(m_getStarted);
}

void WelcomeStepView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the page is shown again; the entrance must not replay.
    if (m_appeared) {
        return;
    }
    m_appeared = true;
    // Space starts the sign-up from the keyboard too.
    m_getStarted->setFocus();
    if (m_iconOpacity) {
        // No start value is set, so the fade begins at the effect's current opacity, 0.
        auto* fade = new QPropertyAnimation(m_iconOpacity, "opacity", this);
        fade->setDuration(1000);
        fade->setEasingCurve(QEasingCurve::OutQuad);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        // With this page as context, the timer does nothing once the page is destroyed.
        QTimer::singleShot(1000, this, [this] {
            auto* rise = new QVariantAnimation(this);
            connect(rise, &QVariantAnimation::valueChanged, m_iconDrop,
                    [drop = m_iconDrop](const QVariant& height) { drop->setFixedHeight(height.toInt()); });
            rise->setDuration(800);
            rise->setEasingCurve(QEasingCurve::InOutQuad);
            rise->setStartValue(kIconDrop);
            rise->setEndValue(0);
            rise->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    // Outside the icon's branch, so texts and button appear with or without an icon.
    QTimer::singleShot(1100, this, [this] {
        fadeIn(m_textsOpacity, 200);
        fadeIn(m_buttonOpacity, 400);
    });
}

void WelcomeStepView::fadeIn(QGraphicsOpacityEffect* effect, int delayMs)
{
    // The effect is both the timer's context and the animation's parent, so neither outlives it.
    QTimer::singleShot(delayMs, effect, [effect] {
        auto* fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(1000);
        fade->setEasingCurve(QEasingCurve::OutQuad);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
