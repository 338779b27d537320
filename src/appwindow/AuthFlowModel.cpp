/*
 * Runs the sign-in flow as a chain of steps: welcome, e-mail, persona, with an empty pause between
 * pages, and a fade-out after a successful sign-up. A submission goes from submitPersona through
 * the runSubmission coroutine to finishSubmit, or to the error line when it throws. stepChanged
 * announces steps, changed everything else. Delayed work takes a shared pointer to the model, so a
 * model must be owned by one, which create() ensures.
 */
#include "AuthFlowModel.h"

#include "core/DomainError.h"
#include "core/services/APIError.h"
#include "core/services/TransportError.h"

#include <QTimer>

std::shared_ptr<AuthFlowModel> AuthFlowModel::create(CompleteAuth completeAuth, std::function<void()> onComplete,
                                                     AuthFlowTiming timing)
{
    // Plain new, because make_shared cannot reach the private constructor.
    return std::shared_ptr<AuthFlowModel>(new AuthFlowModel(std::move(completeAuth), std::move(onComplete), timing));
}

AuthFlowModel::AuthFlowModel(CompleteAuth completeAuth, std::function<void()> onComplete, AuthFlowTiming timing)
    : m_completeAuth(std::move(completeAuth))
    , m_onComplete(std::move(onComplete))
    , m_timing(timing)
{
}

namespace {

const QString invalidEmailText = QStringLiteral("Please enter a valid email address");

// "a@" passes; "abc" and an empty text do not.
bool isValidEmail(const QString& email)
{
    return !email.isEmpty() && email.contains(QLatin1Char('@'));
}

} // namespace

// Comparing the message text limits the early hide to the address complaint; a failed sign-up's
// message stays until its timer ends.
void AuthFlowModel::setEmail(const QString& email)
{
    m_email = email;
    // A complaint about the address goes as soon as the address is put right, not a while later.
    if (m_showingError && m_errorMessage == invalidEmailText && isValidEmail(email)) {
        m_showingError = false;
    }
    Q_EMIT changed();
}

void AuthFlowModel::setSelectedPersona(PersonaType persona)
{
    m_selectedPersona = persona;
    Q_EMIT changed();
}

void AuthFlowModel::setCustomPersonaDescription(const QString& description)
{
    m_customPersonaDescription = description;
    Q_EMIT changed();
}

void AuthFlowModel::setStep(AuthStep step)
{
    m_currentStep = step;
    Q_EMIT stepChanged(step);
}

void AuthFlowModel::after(std::chrono::milliseconds delay, std::function<void(AuthFlowModel&)> work)
{
    // The timer gets no context object, so the captured pointer alone keeps the model alive until
    // the work has run.
    QTimer::singleShot(delay, [self = shared_from_this(), work = std::move(work)] { work(*self); });
}

void AuthFlowModel::animateStepChange(AuthStep target)
{
    // With the default timing, the step is transitioning from 0 to 1000 ms and the target after
    // that. The first change is signalled before this call returns.
    setStep(AuthStep::transitioning);
    after(m_timing.stepPause, [target](AuthFlowModel& model) { model.setStep(target); });
}

void AuthFlowModel::validateEmailAndContinue()
{
    if (isValidEmail(m_email)) {
        animateStepChange(AuthStep::persona);
    } else {
        showError(invalidEmailText);
    }
}

void AuthFlowModel::showError(const QString& message)
{
    m_errorMessage = message;
    m_showingError = true;
    Q_EMIT changed();
    // Only the flag drops; the text stays in m_errorMessage, so readers must check showingError()
    // first.
    after(m_timing.errorShown, [](AuthFlowModel& model) {
        model.m_showingError = false;
        Q_EMIT model.changed();
    });
}

bool AuthFlowModel::canSubmit(std::optional<PersonaType> persona, const QString& customDescription)
{
    if (!persona) {
        return false;
    }
    // Sales passes with no description; other passes with "Pilot" but not with spaces alone.
    return *persona != PersonaType::other || !customDescription.trimmed().isEmpty();
}

void AuthFlowModel::submitPersona()
{
    if (!m_selectedPersona) {
        return;
    }
    // Set before the coroutine starts, as that may run to its end before the call returns and
    // clear the flag again.
    m_isSubmitting = true;
    m_showingError = false;
    Q_EMIT changed();
    std::optional<QString> description;
    // Text typed for "other" stays in the model when another persona is picked, but is then not
    // sent.
    if (*m_selectedPersona == PersonaType::other) {
        description = m_customPersonaDescription.trimmed();
    }
    runSubmission(shared_from_this(), m_email, *m_selectedPersona, description);
}

// Static, with every argument by value: they live in the coroutine's frame, so the model and the
// texts stay valid across the wait, after submitPersona has returned.
QCoro::Task<> AuthFlowModel::runSubmission(std::shared_ptr<AuthFlowModel> self, QString email, PersonaType persona,
                                           std::optional<QString> description)
{
    std::exception_ptr failure;
    try {
        const bool succeeded = co_await self->m_completeAuth(email, persona, description);
        self->finishSubmit(succeeded);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before showError, whose changed signal then announces both the end of the submission
    // and the message.
    self->m_isSubmitting = false;
    self->showError(errorDescription(failure));
}

void AuthFlowModel::finishSubmit(bool succeeded)
{
    m_isSubmitting = false;
    Q_EMIT changed();
    if (succeeded) {
        // The page goes blank at once; the completion is called 500 ms later with the default
        // timing, and skipped if none was given.
        setStep(AuthStep::fadeOut);
        after(m_timing.completionDelay, [](AuthFlowModel& model) {
            if (model.m_onComplete) {
                model.m_onComplete();
            }
        });
    } else {
        showError(QStringLiteral("Failed to complete setup. Please try again."));
    }
}

// Rethrows the error to sort it by type, so it must not be null. A DomainError speaks for itself,
// and both kinds of network failure share one text.
QString AuthFlowModel::errorDescription(const std::exception_ptr& error)
{
    const QString unreachable =
        QStringLiteral("Quorbelle could not reach its server. Check your internet connection and try again.");
    try {
        std::rethrow_exception(error);
    } catch (const DomainError& refusal) {
        return refusal.description();
    } catch (const TransportError&) {
        return unreachable;
    } catch (const APIError& failure) {
        switch (failure.kind()) {
        case APIError::Kind::networkError:
            return unreachable;
        case APIError::Kind::serverError:
            return QStringLiteral("Quorbelle's server could not sign you up right now (") + failure.text() +
                   QStringLiteral("). Please try again later.");
        case APIError::Kind::invalidURL:
            return QStringLiteral("This copy of Quorbelle has no valid server address, so it cannot sign you up.");
        // These kinds leave the switch and end at the general text below, as do exceptions of
        // unknown type.
        case APIError::Kind::decodingError:
        case APIError::Kind::invalidResponse:
        case APIError::Kind::requestFailed:
            break;
        }
    } catch (...) {
    }
    // The technical form is in the log (the sign-in service writes it there).
    return QStringLiteral("Quorbelle's server sent an answer it could not understand. Please try again later.");
}
