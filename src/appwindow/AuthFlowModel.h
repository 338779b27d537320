#pragma once

#include "AuthStep.h"

#include "core/PersonaType.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The pauses of the sign-in flow.
struct AuthFlowTiming {
    std::chrono::milliseconds stepPause{1000};
    std::chrono::milliseconds errorShown{5000};
    std::chrono::milliseconds completionDelay{500};
};

// The state of one sign-in flow: its step, what the user typed and picked, the running
// submission and the error line. The delayed steps, error hides, the submission and the completion
// each hold the model, so they still land after the view that showed it is gone: a flow that the
// window replaced at once after a sign-up still calls its completion. Main thread only.
class AuthFlowModel : public QObject, public std::enable_shared_from_this<AuthFlowModel> {
    Q_OBJECT
public:
    // The sign-in service's sign-up: true when it was stored, false when the survey was not taken,
    // an exception when the registration was refused or a call failed.
    using CompleteAuth =
        std::function<QCoro::Task<bool>(QString email, PersonaType persona, std::optional<QString> description)>;

    static std::shared_ptr<AuthFlowModel> create(CompleteAuth completeAuth, std::function<void()> onComplete,
                                                 AuthFlowTiming timing = {});

    AuthStep currentStep() const { return m_currentStep; }
    QString email() const { return m_email; }
    std::optional<PersonaType> selectedPersona() const { return m_selectedPersona; }
    QString customPersonaDescription() const { return m_customPersonaDescription; }
    bool isSubmitting() const { return m_isSubmitting; }
    QString errorMessage() const { return m_errorMessage; }
    bool showingError() const { return m_showingError; }

    // What the pages edit.
    void setEmail(const QString& email);
    void setSelectedPersona(PersonaType persona);
    void setCustomPersonaDescription(const QString& description);

    // Empty space now, the target one pause later. Nothing cancels it: two requests land twice.
    void animateStepChange(AuthStep target);
    // Any text with an "@" goes on to the persona page, exactly as typed; else the error line.
    void validateEmailAndContinue();
    // Shows the line and hides it after a while; an earlier hide is not cancelled.
    void showError(const QString& message);
    void submitPersona();
    void finishSubmit(bool succeeded);

    // Whether "Get Started" may be pressed for this choice (a submission aside).
    static bool canSubmit(std::optional<PersonaType> persona, const QString& customDescription);
    // The text the error line shows for a failed sign-up.
    static QString errorDescription(const std::exception_ptr& error);

Q_SIGNALS:
    void stepChanged(AuthStep step);
    // The fields, the submission or the error line changed.
    void changed();

private:
    AuthFlowModel(CompleteAuth completeAuth, std::function<void()> onComplete, AuthFlowTiming timing);

    static QCoro::Task<> runSubmission(std::shared_ptr<AuthFlowModel> self, QString email, PersonaType persona,
                                       std::optional<QString> description);
    void setStep(AuthStep step);
    // Runs `work` on the model after `delay`, keeping the model alive until then.
    void after(std::chrono::milliseconds delay, std::function<void(AuthFlowModel&)> work);

    CompleteAuth m_completeAuth;
    std::function<void()> m_onComplete;
    AuthFlowTiming m_timing;

    AuthStep m_currentStep = AuthStep::welcome;
    QString m_email;
    std::optional<PersonaType> m_selectedPersona;
    QString m_customPersonaDescription;
    bool m_isSubmitting = false;
    QString m_errorMessage;
    bool m_showingError = false;
};
