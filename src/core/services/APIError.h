#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The error of the backend calls for what the backend answered (or failed to answer). Transport
// failures and JSON errors are not wrapped: they reach the caller as TransportError and JSONError.
class APIError : public std::exception {
public:
    enum class Kind { networkError, serverError, decodingError, invalidURL, invalidResponse, requestFailed };

    static APIError networkError(const QString& underlying);
    // Carries "Server returned " and the status code.
    static APIError serverError(int status);
    // Carries a text naming what was missing or unreadable.
    static APIError decodingError(const QString& text);
    static APIError invalidURL();
    static APIError invalidResponse();
    static APIError requestFailed();

    Kind kind() const { return m_kind; }
    // The carried text; empty for the cases that carry none.
    QString text() const { return m_text; }
    // The form log lines write: the case name, with the carried text as ("text") where there is one.
    QString printed() const { return QString::fromUtf8(m_printed); }
    const char* what() const noexcept override { return m_printed.constData(); }

private:
    APIError(Kind kind, const QString& text);

    Kind m_kind;
    QString m_text;
    QByteArray m_printed;
};

// The printed form of any error a backend call throws, for log lines.
QString printedForm(const std::exception_ptr& error);
