#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

class QLabel;

// The named symbols the main window's pages and the popup's controls show ("house", "lock.shield",
// "chevron.right", ...), drawn from pictures bundled in the program, so they look the same without
// an icon theme.
namespace Symbol {

// The symbol in `color`; a null icon for a name that is not bundled.
QIcon icon(const QString& name, const QColor& color);
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio);

// The application's own picture ("AppIcon" among the resources); none when it is missing.
std::optional<QPixmap> appIcon(int size, qreal devicePixelRatio);
// A centred label showing appIcon(64); none when the picture is missing.
QLabel* appIconLabel(qreal devicePixelRatio);

} // namespace Symbol
