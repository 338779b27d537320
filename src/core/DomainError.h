#pragma once

#include <QString>
#include <stdexcept>

// A failure that a service reports in its own terms: the service's domain, a code and the text
// the user may read.
class DomainError : public std::runtime_error {
public:
    DomainError(const QString& domain, int code, const QString& description);

    QString domain() const { return m_domain; }
    int code() const { return m_code; }
    // The user-facing text (also what() as UTF-8).
    QString description() const { return QString::fromUtf8(what()); }

private:
    QString m_domain;
    int m_code;
};
