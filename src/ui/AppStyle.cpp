/*
 * Turns text styles and colour roles into Qt fonts, colours and ready-made widgets. font() picks a
 * size and weight and leaves the rest to systemFont(); most colours are read from the palette the
 * caller passes, while green() and red() are fixed. label() combines both, and centredLabel()
 * builds on it. No state is kept between calls.
 */
#include "AppStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace AppStyle {

QFont systemFont(qreal points, QFont::Weight weight)
{
    // The sizes are the design's points, which are pixels at the usual scale.
    QFont font = QApplication::font();
    // Qt takes only whole pixel sizes above zero, so `points` must be at least 0.5 to survive the
    // rounding.
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

QFont font(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return systemFont(26, QFont::Bold);
    case TextStyle::title2:
        return systemFont(17);
    case TextStyle::title3:
        return systemFont(15);
    case TextStyle::headline:
        return systemFont(13, QFont::DemiBold);
    case TextStyle::subheadline:
        return systemFont(11);
    case TextStyle::body:
        return systemFont(13);
    }
    // Reached only for a value outside the enumeration. Leaving `default` out of the switch lets
    // the compiler warn when a new style has no case.
    return systemFont(13);
}

QColor accent(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor secondaryText(const QPalette& palette)
{
    // A faded text colour instead of a fixed grey, so it blends with the background it is drawn
    // on, light or dark.
    return withOpacity(palette.color(QPalette::WindowText), 0.55);
}

QColor controlBackground(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

QColor separator(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::WindowText), 0.18);
}

QColor green()
{
    return QColor(52, 199, 89);
}

QColor red()
{
    return QColor(255, 59, 48);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: a colour at 0.5 with opacity 0.5 ends at 0.25. The
    // colour is a copy, so the caller's stays unchanged.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QLabel* label(const QString& text, TextStyle style, bool secondary)
{
    // Made without a parent: the caller has to put it in a layout or give it a parent, or else
    // delete it.
    auto* label = new QLabel(text);
    // Texts here are our own or come from outside: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(style));
    label->setWordWrap(true);
    // Inside a card button the label would take the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    if (secondary) {
        QPalette palette = label->palette();
        // secondaryText() reads the full-strength colour before setColor() replaces it, so the
        // text is faded once.
        palette.setColor(QPalette::WindowText, secondaryText(palette));
        label->setPalette(palette);
    }
    return label;
}

QLabel* centredLabel(const QString& text, TextStyle style, bool secondary)
{
    QLabel* centred = label(text, style, secondary);
    centred->setAlignment(Qt::AlignCenter);
    return centred;
}

void makeLargeButton(QPushButton* button, bool prominent)
{
    button->setMinimumHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    // A plain button keeps the style's own frame and font; only its height and cursor change.
    if (!prominent) {
        return;
    }
    QFont font = button->font();
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    // The accent fill of a default action, dimmed while disabled.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none;"
                       " border-radius: 6px; padding: 6px 16px; }"
                       "QPushButton:disabled { background: palette(mid); color: palette(light); }"));
}

void makeLinkButton(QPushButton* button)
{
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // palette(link) takes the colour from the button's palette, so no link colour is fixed here.
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 2px 6px; }"
                                         "QPushButton:hover { text-decoration: underline; }"));
}

} // namespace AppStyle
