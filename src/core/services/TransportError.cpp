#include "TransportError.h"

TransportError::TransportError(QNetworkReply::NetworkError code, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_code(code)
{
}
