/*
 * Builds the exceptions of the API layer and turns exceptions back into text for the log. The
 * static factories fix which text goes with which kind, and the constructor composes the printed
 * form once, so it is ready whenever the error is logged. printedForm accepts any exception, not
 * just an APIError.
 */
#include "APIError.h"

namespace {

QString caseName(APIError::Kind kind)
{
    switch (kind) {
    case APIError::Kind::networkError:
        return QStringLiteral("networkError");
    case APIError::Kind::serverError:
        return QStringLiteral("serverError");
    case APIError::Kind::decodingError:
        return QStringLiteral("decodingError");
    case APIError::Kind::invalidURL:
        return QStringLiteral("invalidURL");
    case APIError::Kind::invalidResponse:
        return QStringLiteral("invalidResponse");
    case APIError::Kind::requestFailed:
        return QStringLiteral("requestFailed");
    }
    return QString();
}

} // namespace

APIError::APIError(Kind kind, const QString& text)
    : m_kind(kind)
    , m_text(text)
{
    QString printed = caseName(kind);
    // Only these kinds carry a text worth showing: serverError(503) prints as serverError("Server
    // returned 503"), while invalidURL() prints as the bare name.
    if (kind == Kind::serverError || kind == Kind::decodingError || kind == Kind::networkError) {
        printed += QStringLiteral("(\"") + text + QStringLiteral("\")");
    }
    m_printed = printed.toUtf8();
}

APIError APIError::networkError(const QString& underlying)
{
    return APIError(Kind::networkError, underlying);
}

APIError APIError::serverError(int status)
{
    return APIError(Kind::serverError, QStringLiteral("Server returned ") + QString::number(status));
}

APIError APIError::decodingError(const QString& text)
{
    return APIError(Kind::decodingError, text);
}

APIError APIError::invalidURL()
{
    return APIError(Kind::invalidURL, QString());
}

APIError APIError::invalidResponse()
{
    return APIError(Kind::invalidResponse, QString());
}

APIError APIError::requestFailed()
{
    return APIError(Kind::requestFailed, QString());
}

// The pointer must not be null, as rethrowing a null one is undefined. Rethrowing is how the type
// behind an exception_ptr is reached.
QString printedForm(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
