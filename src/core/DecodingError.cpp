/*
 * Builds the texts of a JSON reading failure: the one-line what() in the constructor and the
 * multi-line report in detailMessage(). The path is stored as a single string and split into
 * components anew on each request, a step that key() and the report share.
 */
#include "DecodingError.h"

#include <QRegularExpression>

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
    // Only a value outside the enumeration gets here.
    return QString();
}

} // namespace

// The base class is constructed before the members, so the message is built from the parameters.
DecodingError::DecodingError(Kind kind, const QString& codingPath, const QString& detail, const QString& expectedType)
    : std::runtime_error(
          QString(kindName(kind) + QStringLiteral(" at \"") + codingPath + QStringLiteral("\": ") + detail)
              .toStdString())
    , m_kind(kind)
    , m_codingPath(codingPath)
    , m_detail(detail)
    , m_expectedType(expectedType)
{
}

QStringList DecodingError::codingPathComponents() const
{
    // Keys are separated by "." and list positions written as "[n]".
    static const QRegularExpression component(QStringLiteral(R"(\[(\d+)\]|([^.\[]+))"));
    // For "[2].updated_at" the first match captures 2 and gives "Index 2", the dot fits neither
    // alternative and is skipped, and the second match gives "updated_at". An empty path gives an
    // empty list.
    QStringList components;
    auto matches = component.globalMatch(m_codingPath);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        components << (match.hasCaptured(1) ? QStringLiteral("Index ") + match.captured(1) : match.captured(2));
    }
    return components;
}

QString DecodingError::key() const
{
    const QStringList components = codingPathComponents();
    // A path that ends in a list position gives its "Index n" form here.
    return components.isEmpty() ? QString() : components.last();
}

QString DecodingError::detailMessage() const
{
    QString what;
    switch (m_kind) {
    case Kind::typeMismatch:
        what = QStringLiteral("Type mismatch: Expected ") + m_expectedType;
        break;
    case Kind::valueNotFound:
        what = QStringLiteral("Missing value: Expected ") + m_expectedType;
        break;
    case Kind::keyNotFound:
        what = QStringLiteral("Missing key: ") + key();
        break;
    case Kind::dataCorrupted:
        what = QStringLiteral("Data corrupted");
        break;
    }
    return what + QStringLiteral("\nCoding path: ") + codingPathComponents().join(QStringLiteral(" -> ")) +
           QStringLiteral("\nDebug description: ") + m_detail;
}
