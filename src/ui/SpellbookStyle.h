#pragma once

#include <QColor>
#include <QFont>

// The spell list's colours and type sizes.
namespace SpellbookStyle {

inline QColor secondary()
{
    return QColor(0x8e, 0x8e, 0x93);
}
inline QColor primary()
{
    return QColor(0x1d, 0x1d, 0x1f);
}
inline QColor hoverBlue()
{
    return QColor(0x00, 0x7a, 0xff);
}
inline QColor castPurple()
{
    return QColor(0xaf, 0x52, 0xde);
}
inline QColor activeGreen()
{
    return QColor(0x34, 0xc7, 0x59);
}
inline QColor background()
{
    QColor gray(0x8e, 0x8e, 0x93);
    gray.setAlphaF(0.1);
    return gray;
}

// `pixels` high, in the application's family.
inline QFont font(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}
constexpr int captionPixels = 10;
constexpr int caption2Pixels = 10;
constexpr int barPixels = 9;

} // namespace SpellbookStyle
