#include "PageHandOver.h"

#include "PictureShelf.h"
#include "platform/PictureBound.h"
#include "ui/SandboxedMarkup.h"

PageHandOver::PageHandOver(PictureShelf& shelf)
    : m_shelf(shelf)
{
}

PageHandOver::~PageHandOver()
{
    for (const QStringList& shelved : std::as_const(m_shelved)) {
        for (const QString& picture : shelved) {
            m_shelf.takeBack(picture);
        }
    }
}

HtmlPageUpdate PageHandOver::handed(const HtmlPageUpdate& update)
{
    HtmlPageUpdate handed{update.keep, {}};
    QList<QStringList> shelved;
    for (const QString& block : update.blocks) {
        handed.blocks.append(handedBlock(block, shelved.emplace_back()));
    }
    // Taken back only now, so that a picture a block keeps when it is handed again stays put.
    const qsizetype keep = std::min(update.keep, m_shelved.size());
    for (qsizetype block = keep; block < m_shelved.size(); ++block) {
        for (const QString& picture : std::as_const(m_shelved.at(block))) {
            m_shelf.takeBack(picture);
        }
    }
    m_shelved = m_shelved.mid(0, keep) + shelved;
    return handed;
}

QString PageHandOver::handedBlock(const QString& block, QStringList& shelved)
{
    // The transcript's own markup holds pictures too (an answer that is one picture), and the
    // boxes the markup from outside, which the page parses on its own.
    return withSandboxedMarkup(handedMarkup(block, shelved), [&](const QString& markup) {
        return sandboxedMarkupBox(handedMarkup(markup, shelved));
    });
}

QString PageHandOver::handedMarkup(const QString& markup, QStringList& shelved)
{
    PictureBound bound([&](QStringView address) {
        QString picture = m_shelf.put(address);
        if (!picture.isNull()) {
            shelved.append(picture);
        }
        return picture;
    });
    return bound.update(markup);
}
