/*
 * Parses dotted version text into numbers and orders two versions by the first number that
 * differs.
 */
#include "DottedVersion.h"

#include <algorithm>

std::optional<DottedVersion> DottedVersion::parse(const QString& text)
{
    // Empty pieces are kept, so "1..2", "1." and an empty text each yield one and are refused
    // below.
    const QStringList pieces = text.trimmed().split(QLatin1Char('.'));
    QList<quint64> parts;
    for (const QString& piece : pieces) {
        bool isNumber = false;
        // Digits only: no signs, no spaces, no suffixes such as "-beta".
        const bool digitsOnly = !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) {
            return c.isDigit() && c.unicode() < 128;
        });
        // Also fails for a number beyond 64 bits, so an overflowing part refuses the whole version
        // instead of wrapping.
        const quint64 number = piece.toULongLong(&isNumber);
        if (!digitsOnly || !isNumber) {
            return std::nullopt;
        }
        parts.append(number);
    }
    return DottedVersion(std::move(parts));
}

int DottedVersion::compare(const DottedVersion& a, const DottedVersion& b)
{
    const qsizetype count = std::max(a.m_parts.size(), b.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Parts past the end count as 0: 1.16 against 1.16.10 compares 0 with 10 and gives -1.
        const quint64 left = a.m_parts.value(i, 0);
        const quint64 right = b.m_parts.value(i, 0);
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}
