/*
 * Shows the sign-in flow one page at a time. The model's stepChanged signal drives showStep, which
 * swaps the page under the header, then sets its default button, fade and focus. The pages call
 * back into the model, and the step change that follows replaces them in turn.
 */
#include "AuthContentView.h"

#include "EmailStepView.h"
#include "PageScroll.h"
#include "PersonaCardView.h"
#include "PersonaStepView.h"
#include "WelcomeStepView.h"
#include "ui/AppStyle.h"
#include "ui/DialogKeys.h"
#include "ui/Symbol.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Height of the blank page that stands in while the flow pauses.
constexpr int kPauseHeight = 300;
}

AuthContentView::AuthContentView(std::shared_ptr<AuthFlowModel> model, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_header(new QWidget)
    , m_subtitle(AppStyle::label(QStringLiteral("Let's get you set up with your personalized AI assistant"),
                                 AppStyle::TextStyle::subheadline, true))
    , m_stepArea(new QVBoxLayout)
    , m_dialogKeys(new DialogKeys(this))
{
    PageScroll* scroll = PageScroll::fill(this, PageScroll::Placement::centred);

    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    if (QLabel* icon = Symbol::appIconLabel(devicePixelRatioF())) {
        header->addWidget(icon);
    }
    header->addWidget(AppStyle::centredLabel(QStringLiteral("Quorbelle"), AppStyle::TextStyle::largeTitle));
    m_subtitle->setAlignment(Qt::AlignCenter);
    header->addWidget(m_subtitle);

    scroll->column()->addWidget(m_header);
    m_stepArea->setContentsMargins(0, 0, 0, 0);
    scroll->column()->addLayout(m_stepArea);

    connect(m_model.get(), &AuthFlowModel::stepChanged, this, &AuthContentView::showStep);
    // The model signals changes only, so the step it is already at has to be shown by hand.
    showStep(m_model->currentStep());
}

void AuthContentView::showStep(AuthStep step)
{
    // The header goes as a whole on the welcome and blank pages; the persona page keeps it without
    // the subtitle.
    m_header->setVisible(step == AuthStep::email || step == AuthStep::persona);
    m_subtitle->setVisible(step == AuthStep::email);

    // A page's own callback can lead here directly, through animateStepChange and its signal, so
    // the page may still be running code. deleteLater lets that return first; until then the page
    // is hidden and out of the layout.
    if (m_page) {
        m_stepArea->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    // The callbacks hold a plain reference; the view's share of the model keeps it valid while the
    // pages are in use.
    AuthFlowModel& model = *m_model;
    switch (step) {
    case AuthStep::welcome:
        m_page = new WelcomeStepView([&model] { model.animateStepChange(AuthStep::email); });
        break;
    case AuthStep::email:
        m_page = new EmailStepView(model, [&model] { model.validateEmailAndContinue(); });
        break;
    case AuthStep::persona:
        m_page = new PersonaStepView(
            model, [&model] { model.animateStepChange(AuthStep::email); }, [&model] { model.submitPersona(); });
        break;
    case AuthStep::transitioning:
    case AuthStep::fadeOut:
        m_page = new QWidget;
        m_page->setFixedHeight(kPauseHeight);
        break;
    }
    m_stepArea->addWidget(m_page);
    // Set on every step, as the previous page's button is about to be deleted.
    m_dialogKeys->setDefaultButton(defaultButton(m_page));

    // The animation has no start value and so begins at the opacity set here, 0. Effect and
    // animation both belong to the page, so a step change within the 500 ms takes them away with
    // it.
    auto* fade = new QGraphicsOpacityEffect(m_page);
    fade->setOpacity(0);
    m_page->setGraphicsEffect(fade);
    auto* fadeIn = new QPropertyAnimation(fade, "opacity", m_page);
    fadeIn->setDuration(500);
    fadeIn->setEasingCurve(QEasingCurve::InOutQuad);
    fadeIn->setEndValue(1.0);
    // Drop the effect once it is done: an opacity effect renders its widget through a pixmap.
    connect(fadeIn, &QPropertyAnimation::finished, m_page, [page = m_page] { page->setGraphicsEffect(nullptr); });
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    // A page opens at its first control, so the keyboard starts where the reader does.
    if (auto* email = qobject_cast<EmailStepView*>(m_page)) {
        email->field()->setFocus();
    } else if (auto* persona = qobject_cast<PersonaStepView*>(m_page)) {
        persona->card(PersonaType::sales)->setFocus(Qt::TabFocusReason);
    }
}

// Goes by the page's type; the blank pages have no button and also end at null.
QPushButton* AuthContentView::defaultButton(QWidget* page)
{
    if (auto* welcome = qobject_cast<WelcomeStepView*>(page)) {
        return welcome->getStartedButton();
    }
    if (auto* persona = qobject_cast<PersonaStepView*>(page)) {
        return persona->submitButton();
    }
    // The e-mail field's own Return moves on, even while Continue is disabled.
    return nullptr;
}
