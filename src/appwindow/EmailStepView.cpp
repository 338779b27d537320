/*
 * Edits the address held by the sign-in model. Typing writes to the model, and the model's change
 * signal leads to refresh(), which sets the button and the error line from it. The field is filled
 * from the model only once, at construction.
 */
#include "EmailStepView.h"

#include "AuthFlowModel.h"
#include "ErrorLine.h"
#include "ui/AppStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EmailStepView::EmailStepView(AuthFlowModel& model, std::function<void()> onNext, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_field(new QLineEdit)
    , m_error(new ErrorLine)
    , m_continue(new QPushButton(QStringLiteral("Continue")))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);

    auto* entry = new QVBoxLayout;
    entry->setSpacing(12);
    entry->addWidget(AppStyle::label(QStringLiteral("Your Email"), AppStyle::TextStyle::headline));
    m_field->setPlaceholderText(QStringLiteral("Enter your email address"));
    m_field->setFont(AppStyle::font(AppStyle::TextStyle::body));
    m_field->setMinimumHeight(28);
    m_field->setText(model.email());
    entry->addWidget(m_field);
    page->addLayout(entry);
    page->addWidget(m_error);
    AppStyle::makeLargeButton(m_continue, true);
    page->addWidget(m_continue);

    // textEdited fires for the user's input only, so text set by code does not reach the model.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setEmail(text); });
    // `onNext` is copied into both handlers and called unchecked, so it must not be empty.
    connect(m_field, &QLineEdit::returnPressed, this, [onNext] { onNext(); });
    connect(m_continue, &QPushButton::clicked, this, [onNext] { onNext(); });
    connect(&model, &AuthFlowModel::changed, this, &EmailStepView::refresh);
    // No change has been signalled yet; without this call the button would start enabled even for
    // an empty address.
    refresh();
}

void EmailStepView::refresh()
{
    m_continue->setEnabled(!m_model.email().isEmpty());
    m_error->display(m_model.errorMessage(), m_model.showingError());
}
