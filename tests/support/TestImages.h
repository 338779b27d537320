#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// A PNG image of one colour, as its file bytes.
QByteArray pngBytes(int width, int height, const QColor& colour = Qt::red);
// The same as base64 text (the way the backend sends images).
QString pngBase64(int width, int height, const QColor& colour = Qt::red);

// An SVG drawing that shows the file at `path` through an image of its own.
QString drawingShowing(const QString& path);

// Writes `bytes` to `name` in `folder` (made when missing); the file's path.
QString writeTestFile(const QString& folder, const QString& name, const QByteArray& bytes);
