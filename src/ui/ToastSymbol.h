#pragma once

#include "core/ToastKind.h"

#include <QColor>
#include <QPixmap>

// The filled symbol of a toast kind (a tinted circle or triangle with its mark cut out), drawn
// here so toasts do not depend on an icon theme.
namespace ToastSymbol {

QColor tint(ToastKind kind);
// `size` in device-independent pixels; `cutOut` is the colour behind the symbol.
QPixmap pixmap(ToastKind kind, int size, qreal devicePixelRatio, const QColor& cutOut);

} // namespace ToastSymbol
