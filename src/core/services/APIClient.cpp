#include "APIClient.h"

#include "APIHealthManager.h"
#include "NetworkSession.h"
#include "core/AppSettings.h"
#include "core/Logger.h"

APIClient& APIClient::shared()
{
    static APIClient* const instance = new APIClient(Logger::shared(), AppSettings::shared().backendBaseURL(),
                                                     APIHealthManager::shared(), NetworkSession::shared());
    return *instance;
}

APIClient::APIClient(Logger& logger, const QUrl& baseURL, ReachabilityMarks& reachability,
                     QNetworkAccessManager& network, APITimeouts timeouts)
    : m_logger(logger)
    , m_baseURL(baseURL)
    , m_reachability(reachability)
    , m_network(network)
    , m_timeouts(timeouts)
{
}

APIClient::~APIClient() = default;
