#pragma once

#include "TestImages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStringList>

// A clipboard session of two captures in `folder`, oldest first: a picture (blue with a white
// block, so a thumbnail shows what it holds) and a text.
inline QStringList writeSessionCaptures(const QString& folder)
{
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x15, 0x65, 0xc0));
    QPainter(&picture).fillRect(QRect(30, 30, 140, 90), Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return {writeTestFile(folder, QStringLiteral("capture-1.png"), png),
            writeTestFile(folder, QStringLiteral("capture-2.txt"),
                          "Quarterly numbers: revenue up 12%, churn down to 3%. Next review on Thursday.")};
}
