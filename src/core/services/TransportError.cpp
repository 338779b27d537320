/*
 * Pairs a network error code with its text; a cancelled reply gets both replaced, while other
 * errors keep the reply's own code and description.
 */
#include "TransportError.h"

TransportError::TransportError(QNetworkReply::NetworkError code, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_code(code)
{
}

TransportError TransportError::of(const QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        return TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    }
    return TransportError(reply.error(), reply.errorString());
}
