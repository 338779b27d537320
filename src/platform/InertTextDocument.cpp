#include "platform/InertTextDocument.h"

#include "platform/PictureInMarkup.h"

#include <QImage>

InertTextDocument::InertTextDocument(QObject* parent)
    : QTextDocument(parent)
{
}

InertTextDocument::InertTextDocument(Pictures pictures, QObject* parent)
    : QTextDocument(parent)
    , m_pictures(pictures)
{
}

QVariant InertTextDocument::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource) {
        // An empty style sheet.
        return QString();
    }
    const QString address = name.toString(QUrl::FullyEncoded);
    QImage picture;
    if (m_pictures == Pictures::held && isPictureHeldInMarkup(address) && m_bound.keeps(address)) {
        picture = pictureHeldInMarkup(address);
    }
    if (picture.isNull()) {
        // A null image would have the image handler read the file itself.
        picture = QImage(1, 1, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    // A view asks again each time it lays the image out or draws it.
    addResource(type, name, picture);
    return picture;
}
