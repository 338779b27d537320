#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariantMap>

// A record (window info, accessibility info) as one line of text for the log.
QString recordText(const QVariantMap& record);

// A rectangle as "(x, y, width, height)" and a point as "(x, y)" for the log.
QString rectText(const QRect& rect);
QString pointText(const QPoint& point);
