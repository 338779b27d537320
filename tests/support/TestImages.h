#pragma once

#include <QColor>
#include <QString>

// A PNG image of one colour, as base64 text (the way the backend sends images).
QString pngBase64(int width, int height, const QColor& colour = Qt::red);
