#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QPushButton;

// The text styles and colours of the main window, the notices and the popup. Colours come from the
// palette (Highlight is the accent), so the windows follow the desktop's colour scheme.
namespace AppStyle {

enum class TextStyle { largeTitle, title2, title3, headline, subheadline, body };

QFont font(TextStyle style);
// The system font at `points` of the design (pixels at the usual scale) with `weight`.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);

QColor accent(const QPalette& palette);
QColor secondaryText(const QPalette& palette);
QColor controlBackground(const QPalette& palette);
QColor separator(const QPalette& palette);
QColor green();
QColor red();
// `color` at `opacity` (0 to 1).
QColor withOpacity(QColor color, qreal opacity);

// A label in a text style, wrapping, in the secondary colour when asked.
QLabel* label(const QString& text, TextStyle style, bool secondary = false);
// The same, centred: the pages' titles and subtitles.
QLabel* centredLabel(const QString& text, TextStyle style, bool secondary = false);
// The framed buttons: "prominent" is filled with the accent colour.
void makeLargeButton(QPushButton* button, bool prominent);
// A button that looks like a link.
void makeLinkButton(QPushButton* button);

} // namespace AppStyle
