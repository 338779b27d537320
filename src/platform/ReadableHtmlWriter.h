#pragma once

#include <QList>
#include <QString>
#include <QTextFrame>

class QTextBlock;
class QTextDocument;
class QTextFragment;
class QTextList;
class QTextTable;

// A rich text document as markup of our own that an editor takes on a paste: its paragraphs,
// headings, lists, tables, preformatted lines and line breaks; bold, italics, underlining,
// strike-through, code, superscript and subscript; links to web and mail addresses; images held
// in the markup itself. Nothing else is written: no style, class or id, nothing an editor could
// run, and nothing it would load from the network, whatever the document was read from.
class ReadableHtmlWriter {
public:
    static QString write(const QTextDocument& document);

private:
    // An open list, and whether an item of it is open.
    struct OpenList {
        QTextList* list = nullptr;
        bool itemOpen = false;
    };

    void writeFrame(const QTextFrame* frame);
    // The blocks and frames of a frame or a table cell, from `from` up to `to`.
    void writeRange(QTextFrame::iterator from, QTextFrame::iterator to);
    void writeTable(const QTextTable* table);
    void writeBlock(const QTextBlock& block);
    void writeListItem(const QTextBlock& block, QTextList* list);
    void writeInline(const QTextBlock& block, bool inHeading, bool inPre);
    void writeFragment(const QTextFragment& fragment, bool inHeading, bool inPre);
    void closeListsTo(qsizetype depth);
    void closePre();

    QString m_html;
    QList<OpenList> m_lists;
    bool m_inPre = false;
};
