#include "ui/ReadableContent.h"

#include "ui/ReadableFragment.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

ReadableContent::ReadableContent(bool pasteLinks, QObject* parent)
    : QObject(parent)
    , m_pasteLinks(pasteLinks)
{
    connect(&m_making, &QFutureWatcher<Made>::finished, this, &ReadableContent::made);
}

ReadableContent::~ReadableContent() = default;

void ReadableContent::setContent(const HtmlPageContent& content)
{
    m_wanted = content.blocks;
    if (!m_busy) {
        makeNext();
    }
}

void ReadableContent::makeNext()
{
    qsizetype keep = 0;
    const qsizetype common = std::min(m_made.size(), m_wanted.size());
    while (keep < common && m_made.at(keep) == m_wanted.at(keep)) {
        ++keep;
    }
    if (keep == m_made.size() && keep == m_wanted.size()) {
        return;
    }
    // Only the last block changed: what it held is where its new version may grow from.
    const bool lastChanged = keep + 1 == m_made.size() && keep + 1 == m_wanted.size();
    m_made = m_wanted;
    m_keep = keep;
    m_busy = true;
    m_making.setFuture(QtConcurrent::run(
        [blocks = m_wanted.mid(keep), pasteLinks = m_pasteLinks, before = lastChanged ? m_last : nullptr] {
            Made made;
            for (const QString& block : blocks) {
                made.blocks.append(QTextDocumentFragment::fromHtml(readableFragmentHtml(block, pasteLinks)));
            }
            if (made.blocks.isEmpty()) {
                return made;
            }
            made.last = std::make_shared<QTextDocument>();
            made.last->setUndoRedoEnabled(false);
            QTextCursor(made.last.get()).insertFragment(made.blocks.constLast());
            if (before) {
                made.growth = readableGrowth(*before, *made.last);
            }
            return made;
        }));
}

void ReadableContent::made()
{
    const Made made = m_making.result();
    m_last = made.last;
    if (made.growth) {
        Q_EMIT lastBlockGrew(made.growth->dropped, made.growth->rest);
        madeHandedOver();
        return;
    }
    if (made.blocks.isEmpty()) {
        Q_EMIT changed(m_keep, {});
        madeHandedOver();
        return;
    }
    m_handing = made.blocks;
    handOverNext();
}

// One block a turn of the event loop: a view lays out each block as it takes it, and the pieces
// of a long answer taken at once (when the view is first shown) would hold it for all of them.
void ReadableContent::handOverNext()
{
    Q_EMIT changed(m_keep++, {m_handing.takeFirst()});
    if (m_handing.isEmpty()) {
        madeHandedOver();
        return;
    }
    QTimer::singleShot(0, this, &ReadableContent::handOverNext);
}

void ReadableContent::madeHandedOver()
{
    m_busy = false;
    makeNext();
}
