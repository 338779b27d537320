#pragma once

#include <QNetworkReply>
#include <QString>
#include <stdexcept>

// A request that got no complete answer: no connection, a time-out, a transfer broken off.
// Its text is the network layer's own description.
class TransportError : public std::runtime_error {
public:
    TransportError(QNetworkReply::NetworkError code, const QString& description);

    // The failure of a reply that ended with an error. Qt reports a transfer time-out as a
    // cancellation, so a cancelled reply counts as timed out: a caller that aborts a reply on
    // purpose reports that cancellation itself.
    static TransportError of(const QNetworkReply& reply);

    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};
