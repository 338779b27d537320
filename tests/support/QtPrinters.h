/*
 * Printers in the global namespace beside Qt's types, where GoogleTest finds them through the
 * argument's type; inline lets several sources include them.
 */
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <ostream>

// Readable failure messages for Qt's text types in GoogleTest assertions.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

// QRect(10, 20, 300, 40) prints as (10, 20 300x40).
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << '(' << rect.x() << ", " << rect.y() << ' ' << rect.width() << 'x' << rect.height() << ')';
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}
