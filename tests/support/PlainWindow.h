#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

// A window of one colour at a fixed place, left alone by the window manager: what lies under an
// overlay, so that the screen shows where the overlay lets it through.
class PlainWindow : public QWidget {
public:
    PlainWindow(const QColor& colour, const QRect& geometry);
};
