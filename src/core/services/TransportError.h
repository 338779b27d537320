#pragma once

#include <QNetworkReply>
#include <QString>
#include <stdexcept>

// A request that got no complete answer: no connection, a time-out, a transfer broken off.
// Its text is the network layer's own description.
class TransportError : public std::runtime_error {
public:
    TransportError(QNetworkReply::NetworkError code, const QString& description);

    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};
