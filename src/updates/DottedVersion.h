#pragma once

#include <QList>
#include <QString>
#include <optional>

// A version made of dotted numbers ("1.16.10"), compared number by number, so 1.16.10 is newer
// than 1.16.9 and 1.16 equals 1.16.0.
class DottedVersion {
public:
    // None unless the text is one or more dot-separated decimal numbers.
    static std::optional<DottedVersion> parse(const QString& text);

    // Negative, zero or positive as `a` is older than, equal to or newer than `b`.
    static int compare(const DottedVersion& a, const DottedVersion& b);

    friend bool operator<(const DottedVersion& a, const DottedVersion& b) { return compare(a, b) < 0; }
    friend bool operator==(const DottedVersion& a, const DottedVersion& b) { return compare(a, b) == 0; }

private:
    explicit DottedVersion(QList<quint64> parts)
        : m_parts(std::move(parts))
    {
    }

    QList<quint64> m_parts;
};
