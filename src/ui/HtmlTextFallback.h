#pragma once

#include <QWidget>
#include <functional>

class QTextBrowser;

// Stands in for an HTML view whose page cannot be shown: one line saying so, then the text a
// reader of the fragment would see, line breaks kept. The transcript's "Paste to App" buttons
// stay as links that paste their turn, and the reader's selection is reported as the page's is.
// Nothing in it loads or runs anything. As the page does, the text follows its end while new
// content comes, until the reader scrolls up; scrolling back to the end follows it again.
class HtmlTextFallback : public QWidget {
    Q_OBJECT
public:
    using PasteTurn = std::function<void(int turnIndex)>;
    using SelectionChanged = std::function<void(const QString& selectedText)>;

    static inline const QString noticeText = QStringLiteral("The formatted view is unavailable; showing the text.");

    // Without `pasteTurn` the buttons leave nothing behind.
    HtmlTextFallback(PasteTurn pasteTurn, SelectionChanged selectionChanged, QWidget* parent = nullptr);

    void setFragment(const QString& html);
    // The text, which takes the keyboard.
    QTextBrowser* textView() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The reader's input came: the scrolls it causes at once are the reader's.
    void readerActed();
    void scrolled(int position);
    // After new text or a change of its length: at the end while following it, else where the
    // reader left it.
    void holdPlace();

    PasteTurn m_pasteTurn;
    QTextBrowser* m_text;
    QString m_shownHtml;
    bool m_follows = true;
    // Where the reader scrolled to last, kept while not following the end.
    int m_place = 0;
    bool m_readerActed = false;
    bool m_mouseHeld = false;
    // The text is being replaced or moved back in place: the scrolls that causes are not the
    // reader's.
    bool m_holding = false;
};
