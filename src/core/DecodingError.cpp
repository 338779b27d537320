#include "DecodingError.h"

namespace {

QString kindName(DecodingError::Kind kind)
{
    switch (kind) {
    case DecodingError::Kind::keyNotFound:
        return QStringLiteral("keyNotFound");
    case DecodingError::Kind::typeMismatch:
        return QStringLiteral("typeMismatch");
    case DecodingError::Kind::valueNotFound:
        return QStringLiteral("valueNotFound");
    case DecodingError::Kind::dataCorrupted:
        return QStringLiteral("dataCorrupted");
    }
    return QString();
}

} // namespace

DecodingError::DecodingError(Kind kind, const QString& codingPath, const QString& detail)
    : std::runtime_error(
          QString(kindName(kind) + QStringLiteral(" at \"") + codingPath + QStringLiteral("\": ") + detail)
              .toStdString())
    , m_kind(kind)
    , m_codingPath(codingPath)
{
}
