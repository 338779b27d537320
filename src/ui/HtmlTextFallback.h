#pragma once

#include <QWidget>
#include <functional>

class QTextBrowser;

// Stands in for an HTML view whose page cannot be shown: one line saying so, then the text a
// reader of the fragment would see, line breaks kept. The transcript's "Paste to App" buttons
// stay as links that paste their turn, and the reader's selection is reported as the page's is.
// Nothing in it loads or runs anything.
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
    PasteTurn m_pasteTurn;
    QTextBrowser* m_text;
};
