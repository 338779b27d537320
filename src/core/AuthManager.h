#pragma once

#include "PersonaType.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class APIClient;
class APIHealthManager;
class AnalyticsManager;
class Logger;
class NotificationCenter;
class UserDefaults;

// Whether this installation has completed sign-up (kept in the user defaults) and whether the
// backend recognised the device at the last check (in memory only). It completes a sign-up,
// checks the device, forgets the stored state when the sign-in flow is shown again, and re-checks
// the device whenever the backend becomes reachable again. Lives on the main thread.
class AuthManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAuthCompleted READ isAuthCompleted NOTIFY stateChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY stateChanged)
public:
    // Shows the sign-in flow (the main window's), which clears the stored state first.
    using SignInFlowOpener = std::function<void()>;

    // Reads the stored state; checks nothing yet.
    AuthManager(UserDefaults& userDefaults, APIClient& apiClient, Logger& logger, AnalyticsManager& analytics,
                NotificationCenter& notifications, APIHealthManager& health, const QString& supportEmail);

    bool isAuthCompleted() const { return m_isAuthCompleted; }
    bool isAuthenticated() const { return m_isAuthenticated; }
    std::optional<PersonaType> personaType() const { return m_personaType; }
    std::optional<QString> personaDescription() const { return m_personaDescription; }
    std::optional<QString> userEmail() const { return m_userEmail; }

    void setSignInFlowOpener(SignInFlowOpener opener) { m_openSignInFlow = std::move(opener); }

    // Registers the e-mail address with this device, submits the persona survey and, when the
    // backend took it, stores the sign-up and posts "AuthStatusDidChange". False when the survey
    // was not accepted (nothing stored). Throws DomainError ("AuthManager", 1) with the backend's
    // message when the registration is refused, and the backend call's error when a call fails;
    // either failure is logged.
    QCoro::Task<bool> completeAuth(QString email, PersonaType persona, std::optional<QString> description);

    // Adds the re-check to the recoveries of the backend's reachability; each call adds one more.
    void registerForHealthRecovery();

    // Whether the backend answered the device check with "authorized"; false also when the check
    // failed. Sets isAuthenticated; never touches the stored state.
    QCoro::Task<bool> checkAuthenticationStatus();

    // Forgets the stored sign-up and resets every property. Posts nothing.
    void resetAuthentication();

    // The survey as sent to the backend: the persona and the description ("" when none).
    static QString surveyText(PersonaType persona, const std::optional<QString>& description);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<bool> registerAndSurvey(QString email, PersonaType persona, std::optional<QString> description);
    enum class DeviceStatus {
        authorized,
        notAuthorized, // the backend answered, and not "authorized"
        unknown,       // no usable answer: nothing is known about the sign-in
    };
    QCoro::Task<DeviceStatus> checkDevice();
    QCoro::Task<> recheckAfterRecovery();
    void setAuthenticated(bool authenticated);

    UserDefaults& m_userDefaults;
    APIClient& m_apiClient;
    Logger& m_logger;
    AnalyticsManager& m_analytics;
    NotificationCenter& m_notifications;
    APIHealthManager& m_health;
    const QString m_supportEmail;
    SignInFlowOpener m_openSignInFlow;

    bool m_isAuthCompleted = false;
    bool m_isAuthenticated = false;
    std::optional<PersonaType> m_personaType;
    std::optional<QString> m_personaDescription;
    std::optional<QString> m_userEmail;
};
