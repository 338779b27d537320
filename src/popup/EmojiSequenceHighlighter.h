#pragma once

#include <QSyntaxHighlighter>

// Sets every emoji sequence of an editable text in the colour emoji font as a whole, as it is
// typed or pasted, so that it is shown as one picture; the text itself is not changed.
class EmojiSequenceHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit EmojiSequenceHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;
};
