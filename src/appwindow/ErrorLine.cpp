/*
 * Sets up a label that starts hidden and takes its text and visibility together.
 */
#include "ErrorLine.h"

#include "ui/AppStyle.h"

ErrorLine::ErrorLine(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setFont(AppStyle::font(AppStyle::TextStyle::subheadline));
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, AppStyle::red());
    setPalette(colors);
    // An explicit hide keeps the label out of sight when its parent is shown, until display()
    // shows it.
    hide();
}

void ErrorLine::display(const QString& message, bool showing)
{
    setText(message);
    setVisible(showing);
}
