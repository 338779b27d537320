#include "ui/ReadableContent.h"

#include "ui/ReadableFragment.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

ReadableContent::ReadableContent(bool pasteLinks, QObject* parent)
    : QObject(parent)
    , m_pasteLinks(pasteLinks)
{
    connect(&m_making, &QFutureWatcher<QStringList>::finished, this, &ReadableContent::made);
}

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
    m_made = m_wanted;
    m_keep = keep;
    m_busy = true;
    m_making.setFuture(QtConcurrent::run([blocks = m_wanted.mid(keep), pasteLinks = m_pasteLinks] {
        QStringList readable;
        for (const QString& block : blocks) {
            readable.append(readableFragmentHtml(block, pasteLinks));
        }
        return readable;
    }));
}

void ReadableContent::made()
{
    m_busy = false;
    Q_EMIT changed(m_keep, m_making.result());
    makeNext();
}
