/*
 * Keeps references to the logger, reachability marks and network manager without owning them, so
 * all three must outlive the client.
 */
#include "APIClient.h"

#include "core/Logger.h"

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
