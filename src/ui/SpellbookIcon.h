#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class ResourceManager;

// The spell list's symbols ("magnifyingglass", "wand.and.stars", ...), bundled as pictures among
// the resources and drawn in the tint the list gives them.
namespace SpellbookIcon {

// A transparent pixmap when the picture is missing (the resource manager logs that).
QPixmap pixmap(const ResourceManager& resources, const QString& symbol, const QColor& tint, int size,
               qreal devicePixelRatio);

} // namespace SpellbookIcon
