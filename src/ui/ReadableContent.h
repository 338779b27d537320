#pragma once

#include "ui/HtmlPageContent.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>

// The text a reader of an HTML view's content sees (readableFragmentHtml()), block by block, for a
// view that cannot render it. Only the blocks from the first one that changed on are made again,
// so a stream that grows the last block costs that block alone; they are made on a worker thread,
// as markup can take the HTML parser long. One content is made at a time, in order: what is handed
// over meanwhile waits, and only the newest is made next.
class ReadableContent : public QObject {
    Q_OBJECT
public:
    // With `pasteLinks`, the transcript's "Paste to App" buttons become links (pasteLinkTurn()).
    explicit ReadableContent(bool pasteLinks, QObject* parent = nullptr);

    void setContent(const HtmlPageContent& content);

Q_SIGNALS:
    // The readable blocks from `keep` on are now `blocks`: each one rich text of its own, the
    // empty text for a block a reader sees nothing of.
    void changed(qsizetype keep, const QStringList& blocks);

private:
    void makeNext();
    void made();

    bool m_pasteLinks;
    // The blocks of the content last made or being made, and the newest content handed over.
    QStringList m_made;
    QStringList m_wanted;
    qsizetype m_keep = 0;
    // Until its result is taken, whether or not the worker is done.
    bool m_busy = false;
    QFutureWatcher<QStringList> m_making;
};
