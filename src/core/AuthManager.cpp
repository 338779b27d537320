/*
 * Signs a device up in two backend calls, registration and then the survey, and keeps the result
 * both in the user defaults and in memory. A device check has three outcomes inside the class, so
 * that the recovery path can tell a refusal from a missing answer; outside callers see only true
 * or false. The coroutines suspend at each backend call and the object may be destroyed meanwhile,
 * so a QPointer to it is tested before its members are touched again.
 */
#include "AuthManager.h"

#include "AnalyticsManager.h"
#include "AuthStatusPayload.h"
#include "DomainError.h"
#include "Logger.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "UserDefaults.h"
#include "services/APIClient.h"
#include "services/APIError.h"
#include "services/APIHealthManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

const QString hasCompletedAuthKey = QStringLiteral("hasCompletedAuth");
const QString userEmailKey = QStringLiteral("userEmail");
const QString userPersonaTypeKey = QStringLiteral("userPersonaType");
const QString userPersonaDescriptionKey = QStringLiteral("userPersonaDescription");

const QString authorizedStatus = QStringLiteral("authorized");

} // namespace

AuthManager::AuthManager(UserDefaults& userDefaults, APIClient& apiClient, Logger& logger, AnalyticsManager& analytics,
                         NotificationCenter& notifications, APIHealthManager& health, const QString& supportEmail)
    : m_userDefaults(userDefaults)
    , m_apiClient(apiClient)
    , m_logger(logger)
    , m_analytics(analytics)
    , m_notifications(notifications)
    , m_health(health)
    , m_supportEmail(supportEmail)
{
    // Only the stored sign-up is restored. The signed-in flag stays false until a device check or
    // a finished sign-up sets it.
    m_isAuthCompleted = m_userDefaults.boolValue(hasCompletedAuthKey, false);
    m_personaType = PersonaTypes::fromRawValue(m_userDefaults.stringValue(userPersonaTypeKey, QString()));
    m_personaDescription = m_userDefaults.stringValue(userPersonaDescriptionKey);
    m_userEmail = m_userDefaults.stringValue(userEmailKey);
}

QString AuthManager::surveyText(PersonaType persona, const std::optional<QString>& description)
{
    // Both questions go out for every persona, in this order, so the second entry is present even
    // when there is no description to put in it.
    const QJsonArray questions{
        QJsonObject{{QStringLiteral("question"), QStringLiteral("What is your role/persona?")},
                    {QStringLiteral("answer"), PersonaTypes::rawValue(persona)}},
        QJsonObject{{QStringLiteral("question"), QStringLiteral("Additional description (if Other was selected)")},
                    {QStringLiteral("answer"), description.value_or(QString())}},
    };
    const QJsonObject survey{{QStringLiteral("questions"), questions}};
    return QString::fromUtf8(QJsonDocument(survey).toJson(QJsonDocument::Indented));
}

QCoro::Task<bool> AuthManager::completeAuth(QString email, PersonaType persona, std::optional<QString> description)
{
    // The sign-up view says what failed in the user's words; the exact error stays here.
    Logger& logger = m_logger;
    try {
        // The co_await has to stand inside the try: handing back the inner task unawaited would
        // let its exception pass this handler by.
        co_return co_await registerAndSurvey(std::move(email), persona, std::move(description));
    } catch (...) {
        // Uses the local reference because a call can fail after this object is gone, when
        // m_logger could no longer be read.
        QLOG(logger, LogLevel::error, "completeAuth(email:persona:description:)",
             QStringLiteral("❌ Sign-up failed: ") + printedForm(std::current_exception()));
        throw;
    }
}

// The arguments are taken by value so that the coroutine frame owns them: they are used again
// after each suspension, when a caller's references might no longer be valid.
QCoro::Task<bool> AuthManager::registerAndSurvey(QString email, PersonaType persona, std::optional<QString> description)
{
    const QPointer<AuthManager> self(this);
    const QString deviceId = m_analytics.getDeviceId();
    m_analytics.trackUserDeviceRegister(email, deviceId);

    const DeviceRegistration registration = co_await m_apiClient.registerDevice(email, deviceId);
    // False here means that nobody is left to sign up. Going on would read m_apiClient and the
    // other members through a destroyed object.
    if (!self) {
        co_return false;
    }
    // Any status but the exact "authorized" ends the sign-up before the survey is sent. The
    // backend's own message is preferred; the text with the support address is used only when the
    // answer carries none.
    if (registration.status != authorizedStatus) {
        throw DomainError(
            QStringLiteral("AuthManager"), 1,
            registration.message.value_or(QStringLiteral("Email not registered. Please contact ") + m_supportEmail));
    }

    const QString survey = surveyText(persona, description);
    const SurveyResponse answer = co_await m_apiClient.submitOnboardingSurvey(deviceId, survey);
    // An accepted registration is not enough: with any other survey status nothing is stored, and
    // the device counts as not signed up here.
    if (!self || answer.status != QStringLiteral("success")) {
        co_return false;
    }

    // No co_await follows, so the object needs no further test. Writing only after both calls
    // succeeded leaves the earlier state as it was on every failure above.
    m_userDefaults.setBool(hasCompletedAuthKey, true);
    m_userDefaults.setString(userEmailKey, email);
    m_userDefaults.setString(userPersonaTypeKey, PersonaTypes::rawValue(persona));
    if (description) {
        m_userDefaults.setString(userPersonaDescriptionKey, *description);
    }
    m_isAuthCompleted = true;
    m_isAuthenticated = true;
    m_userEmail = email;
    m_personaType = persona;
    m_personaDescription = description;
    // All members are set before the signal and the notification go out, so a listener that reads
    // them back sees the finished sign-up.
    Q_EMIT stateChanged();
    m_notifications.post(NotificationNames::authStatusDidChange,
                         AuthStatusPayload{.isAuthenticated = true, .isCompleted = true}.toUserInfo());
    m_analytics.trackSurveyCompleted(survey);
    co_return true;
}

QCoro::Task<bool> AuthManager::checkAuthenticationStatus()
{
    // Both notAuthorized and unknown become false, so a caller that must tell them apart needs
    // checkDevice.
    co_return co_await checkDevice() == DeviceStatus::authorized;
}

QCoro::Task<AuthManager::DeviceStatus> AuthManager::checkDevice()
{
    const QPointer<AuthManager> self(this);
    // Keeps this value when the call throws; an answer always replaces it with one of the other
    // two.
    DeviceStatus status = DeviceStatus::unknown;
    try {
        const DeviceCheck check = co_await m_apiClient.checkDevice(m_analytics.getDeviceId());
        status = check.status == authorizedStatus ? DeviceStatus::authorized : DeviceStatus::notAuthorized;
    } catch (...) {
        // The error ends here and reaches callers as unknown. The logger is a member, so it is
        // used only while the object exists.
        if (self) {
            QLOG(m_logger, LogLevel::error, "checkAuthenticationStatus()",
                 QStringLiteral("Failed to check authentication status: ") + printedForm(std::current_exception()));
        }
    }
    if (self) {
        // An unknown status also turns the signed-in flag off; the stored sign-up is not affected.
        setAuthenticated(status == DeviceStatus::authorized);
    }
    co_return status;
}

void AuthManager::setAuthenticated(bool authenticated)
{
    // Signals real changes only, so repeated checks with the same answer do not disturb the bound
    // views.
    if (m_isAuthenticated != authenticated) {
        m_isAuthenticated = authenticated;
        Q_EMIT stateChanged();
    }
}

// Clears the same keys and members that a sign-up fills, then signals once, even if nothing was
// stored before.
void AuthManager::resetAuthentication()
{
    m_userDefaults.remove(hasCompletedAuthKey);
    m_userDefaults.remove(userEmailKey);
    m_userDefaults.remove(userPersonaTypeKey);
    m_userDefaults.remove(userPersonaDescriptionKey);
    m_isAuthCompleted = false;
    m_isAuthenticated = false;
    m_userEmail.reset();
    m_personaType.reset();
    m_personaDescription.reset();
    Q_EMIT stateChanged();
}

void AuthManager::registerForHealthRecovery()
{
    // The callback may be called after this object is gone, and the QPointer then makes it do
    // nothing. The returned task is dropped on purpose: a QCoro task starts at once and runs to
    // its end without an owner.
    m_health.addOnHealthyCallback([self = QPointer<AuthManager>(this)] {
        if (self) {
            self->recheckAfterRecovery();
        }
    });
}

QCoro::Task<> AuthManager::recheckAfterRecovery()
{
    QLOG(m_logger, LogLevel::debug, "registerForHealthRecovery()",
         QStringLiteral("🔄 Rechecking auth status after API recovery"));
    const QPointer<AuthManager> self(this);
    const DeviceStatus status = co_await checkDevice();
    if (!self) {
        co_return;
    }
    switch (status) {
    case DeviceStatus::authorized:
        QLOG(m_logger, LogLevel::debug, "registerForHealthRecovery()",
             QStringLiteral("✅ Auth status verified after API recovery"));
        break;
    case DeviceStatus::notAuthorized:
        QLOG(m_logger, LogLevel::warning, "registerForHealthRecovery()",
             QStringLiteral("❌ Auth check failed after API recovery"));
        // No opener is set at construction, and calling an empty std::function would throw.
        if (m_openSignInFlow) {
            m_openSignInFlow();
        }
        break;
    case DeviceStatus::unknown:
        // A check that got no answer says nothing about the sign-in: the stored sign-up stays, and
        // the next recovery checks again.
        QLOG(m_logger, LogLevel::warning, "registerForHealthRecovery()",
             QStringLiteral("⚠️ Auth status unknown after API recovery, keeping the sign-in state"));
        break;
    }
}
