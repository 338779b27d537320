#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <optional>

// A complete answer to a plain backend call, held in memory.
struct HTTPResponse {
    // None when the answer is not an HTTP response.
    std::optional<int> status;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray& name) const;

    static bool isSuccess(int status) { return status >= 200 && status <= 299; }

    // Reads a finished reply. Throws TransportError when no complete answer arrived: no
    // connection, a time-out (`timedOut` is how the reply reports one), a broken transfer.
    static HTTPResponse read(QNetworkReply& reply);
};
