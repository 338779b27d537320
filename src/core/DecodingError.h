#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Why a record could not be read from the backend's JSON: which value failed and how.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, typeMismatch, valueNotFound, dataCorrupted };

    // `codingPath` names the failing value, e.g. "content_paths" or "[2].updated_at";
    // `expectedType` the type the reader wanted there ("String", "Bool", ...), when it wanted one.
    DecodingError(Kind kind, const QString& codingPath, const QString& detail, const QString& expectedType = QString());

    Kind kind() const { return m_kind; }
    QString codingPath() const { return m_codingPath; }
    QString detail() const { return m_detail; }
    QString expectedType() const { return m_expectedType; }
    // One line for the log, e.g. `keyNotFound at "session_id": no value for the key`.
    QString description() const { return QString::fromUtf8(what()); }

    // The coding path as its components, "[2].updated_at" as "Index 2" and "updated_at".
    QStringList codingPathComponents() const;
    // The last component: for keyNotFound, the missing key.
    QString key() const;
    // Several lines for an error report: what failed ("Missing key: updated_at", "Type mismatch:
    // Expected Bool", ...), then "Coding path: " with the components joined by " -> ", then
    // "Debug description: " and the detail.
    QString detailMessage() const;

private:
    Kind m_kind;
    QString m_codingPath;
    QString m_detail;
    QString m_expectedType;
};
