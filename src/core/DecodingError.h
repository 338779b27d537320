#pragma once

#include <QString>
#include <stdexcept>

// Why a record could not be read from the backend's JSON: which value failed and how.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, typeMismatch, valueNotFound, dataCorrupted };

    // `codingPath` names the failing value, e.g. "content_paths" or "[2].updated_at".
    DecodingError(Kind kind, const QString& codingPath, const QString& detail);

    Kind kind() const { return m_kind; }
    QString codingPath() const { return m_codingPath; }
    // One line for the log, e.g. `keyNotFound at "session_id": no value for the key`.
    QString description() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    QString m_codingPath;
};
