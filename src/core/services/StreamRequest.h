#pragma once

#include <QByteArray>
#include <QNetworkRequest>

// A request whose answer is read as a stream: the address, headers and time-out, with the method
// and the body that go with them.
struct StreamRequest {
    QNetworkRequest request;
    QByteArray method = "POST";
    QByteArray body;
};
