#include "HTTPResponse.h"

#include "TransportError.h"

namespace {

// Qt reports a final HTTP status that is an error (4xx, 5xx) as a content or server error of the
// reply; those are answers. Every other error means the answer did not arrive whole.
bool isHTTPStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

QByteArray HTTPResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return QByteArray();
}

HTTPResponse HTTPResponse::read(QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isHTTPStatusError(error))) {
        throw TransportError::of(reply);
    }
    HTTPResponse response;
    if (status.isValid()) {
        response.status = status.toInt();
    }
    response.body = reply.readAll();
    response.headers = reply.rawHeaderPairs();
    return response;
}
