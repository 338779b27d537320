#pragma once

#include "ui/HtmlPageContent.h"
#include "ui/ReadableGrowth.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTextDocumentFragment>
#include <memory>
#include <optional>

class QTextDocument;

// The text a reader of an HTML view's content sees (readableFragmentHtml()), block by block, for a
// view that cannot render it. Only the blocks from the first one that changed on are made again,
// so a stream that grows the last block costs that block alone, and of that block only the
// paragraphs from the first one that changed are handed over; they are made on a worker thread,
// rich text parsed and all, as markup can take the HTML parser long: the view only inserts them,
// one block at a time. One content is made and handed over at a time, in order: what is handed
// over meanwhile waits, and only the newest is made next.
class ReadableContent : public QObject {
    Q_OBJECT
public:
    // With `pasteLinks`, the transcript's "Paste to App" buttons become links (pasteLinkTurn()).
    explicit ReadableContent(bool pasteLinks, QObject* parent = nullptr);
    ~ReadableContent() override;

    void setContent(const HtmlPageContent& content);

Q_SIGNALS:
    // The readable blocks from `keep` on are now `blocks` (the first part of the block at `keep`
    // alone, or none when the content lost its blocks from there on; what follows comes in the
    // next signals): each one rich text of its own, an empty fragment for a block a reader sees
    // nothing of.
    void changed(qsizetype keep, const QList<QTextDocumentFragment>& blocks);
    // The last block, which is not empty, changed after its first paragraph or goes on with its
    // next part: its last `dropped` characters are now `rest`.
    void lastBlockGrew(int dropped, const QTextDocumentFragment& rest);

private:
    // A part of the text to hand over: a block's first part, or one that follows the text after
    // its last `dropped` characters were taken away.
    struct Step {
        bool beginsBlock = true;
        int dropped = 0;
        QTextDocumentFragment text;
    };
    struct Made {
        QList<Step> steps;
        // The rich text of the last block made, as a view holds it.
        std::shared_ptr<QTextDocument> last;
    };

    void makeNext();
    // On the worker: the steps that hand `blocks` over, from the last block's text `before` when
    // only it changed.
    static Made make(const QStringList& blocks, bool pasteLinks, const std::shared_ptr<QTextDocument>& before);
    void made();
    void handOverNext();
    void madeHandedOver();

    bool m_pasteLinks;
    // The blocks of the content last made or being made, and the newest content handed over.
    QStringList m_made;
    QStringList m_wanted;
    qsizetype m_keep = 0;
    // What was made and is still to be handed over, after the blocks before `m_keep`.
    QList<Step> m_handing;
    // The rich text of the last block of the content last made; none when a change handed over
    // did not make it.
    std::shared_ptr<QTextDocument> m_last;
    // Until its result is taken, whether or not the worker is done.
    bool m_busy = false;
    QFutureWatcher<Made> m_making;
};
