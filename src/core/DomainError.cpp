/*
 * Passes the description to std::runtime_error as UTF-8 and keeps domain and code.
 */
#include "DomainError.h"

DomainError::DomainError(const QString& domain, int code, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_domain(domain)
    , m_code(code)
{
}
