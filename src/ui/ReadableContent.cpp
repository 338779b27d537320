#include "ui/ReadableContent.h"

#include "platform/InertTextDocument.h"
#include "ui/ReadableFragment.h"
#include "ui/ReadableParts.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// About as much text as the view lays out in a few tens of milliseconds when it is thousands of
// short lines.
constexpr int kPartLength = 16 * 1024;

} // namespace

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
    m_making.setFuture(
        QtConcurrent::run(&ReadableContent::make, m_wanted.mid(keep), m_pasteLinks, lastChanged ? m_last : nullptr));
}

ReadableContent::Made ReadableContent::make(const QStringList& blocks, bool pasteLinks,
                                            const std::shared_ptr<QTextDocument>& before)
{
    Made made;
    // Without one, the fragment reads what its markup names through a document of its own. The
    // readable text shows no picture. Not const: it keeps each blank it hands over.
    InertTextDocument resources(InertTextDocument::Pictures::blank);
    for (const QString& block : blocks) {
        const QTextDocumentFragment readable =
            QTextDocumentFragment::fromHtml(readableFragmentHtml(block, pasteLinks), &resources);
        made.last = std::make_shared<InertTextDocument>(InertTextDocument::Pictures::blank);
        made.last->setUndoRedoEnabled(false);
        QTextCursor(made.last.get()).insertFragment(readable);
        const std::optional<ReadableGrowth> growth = before ? readableGrowth(*before, *made.last) : std::nullopt;
        const QList<QTextDocumentFragment> parts = readableParts(*made.last, growth ? growth->from : 0, kPartLength);
        for (qsizetype part = 0; part < parts.size(); ++part) {
            made.steps.append({part == 0 && !growth, part == 0 && growth ? growth->dropped : 0, parts.at(part)});
        }
        // A block taken whole is its rich text as made.
        if (!growth && parts.size() == 1) {
            made.steps.last().text = readable;
        }
    }
    return made;
}

void ReadableContent::made()
{
    const Made made = m_making.result();
    m_last = made.last;
    if (made.steps.isEmpty()) {
        Q_EMIT changed(m_keep, {});
        madeHandedOver();
        return;
    }
    m_handing = made.steps;
    handOverNext();
}

// One part a turn of the event loop: a view lays out each part as it takes it, and the thousands
// of lines of a long answer taken at once (when the view is first shown, or a piece of many
// lines came) would hold it for all of them.
void ReadableContent::handOverNext()
{
    const Step step = m_handing.takeFirst();
    if (step.beginsBlock) {
        Q_EMIT changed(m_keep++, {step.text});
    } else {
        Q_EMIT lastBlockGrew(step.dropped, step.text);
    }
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
