#pragma once

#include "ui/HtmlPageContent.h"

#include <QList>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QTextCursor;
class QTextDocumentFragment;
class QTextBrowser;

// Stands in for an HTML view whose page cannot be shown: one line saying so, then the text a
// reader of the fragment would see, line breaks kept. The transcript's "Paste to App" buttons
// stay as links that paste their turn, and the reader's selection is reported as the page's is.
// Nothing in it loads or runs anything. As the page does, the text follows its end while new
// content comes, until the reader scrolls up; scrolling back to the end follows it again. The
// text of a content comes a little after it, made away from the main thread, and only its blocks
// that changed are made and laid out again, of a growing last block only its paragraphs that
// changed.
class HtmlTextFallback : public QWidget {
    Q_OBJECT
public:
    using PasteTurn = std::function<void(int turnIndex)>;
    using SelectionChanged = std::function<void(const QString& selectedText)>;

    static inline const QString noticeText = QStringLiteral("The formatted view is unavailable; showing the text.");

    // Without `pasteTurn` the buttons leave nothing behind.
    HtmlTextFallback(PasteTurn pasteTurn, SelectionChanged selectionChanged, QWidget* parent = nullptr);

    void setContent(const HtmlPageContent& content);
    // The text, which takes the keyboard.
    QTextBrowser* textView() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The reader's input came: the scrolls it causes at once are the reader's.
    bool pressesLinkBySpace(QObject* watched, const QKeyEvent* key);
    void readerActed();
    // The text of the blocks from `keep` on is now `blocks`.
    void showBlocks(qsizetype keep, const QList<QTextDocumentFragment>& blocks);
    // The last `dropped` characters of the text are now `rest`.
    void growLastBlock(int dropped, const QTextDocumentFragment& rest);
    // A cursor at the end of the text, to change it with; the change ends with changeDone().
    QTextCursor changeAtEnd();
    void changeDone();
    void scrolled(int position);
    // After new text or a change of its length: at the end while following it, else where the
    // reader left it.
    void holdPlace();

    PasteTurn m_pasteTurn;
    QTextBrowser* m_text;
    class ReadableContent* m_readable;
    // Where the text of each block begins in the document (before the line break that parts it
    // from the one before).
    QList<int> m_blockStarts;
    bool m_follows = true;
    // Where the reader scrolled to last, kept while not following the end.
    int m_place = 0;
    bool m_readerActed = false;
    bool m_mouseHeld = false;
    // The text is being replaced or moved back in place: the scrolls that causes are not the
    // reader's.
    bool m_holding = false;
};
