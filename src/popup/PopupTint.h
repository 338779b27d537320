#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// The colours of the popup's small controls: the secondary text colour at rest, blue under the
// pointer or while a control is on.
namespace PopupTint {

QColor blue();
QColor secondary(const QWidget* widget);
// Sets the colour the widget's text is drawn in.
void setTextColour(QWidget* widget, const QColor& colour);
// A plain-text label of `pixels` high type in the secondary colour.
QLabel* secondaryLabel(const QString& text, int pixels, QWidget* parent);

} // namespace PopupTint
