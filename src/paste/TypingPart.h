#pragma once

#include <QList>
#include <QString>

// A piece of a text to type where the Tab key would move the focus out of the field (a web page,
// a one-line field): a run of tab characters, which must be pasted to land as text, or the text
// between two such runs, typed as keys. The typing tokens stay in the typed text: a Tab token is
// the key on purpose.
struct TypingPart {
    QString text;
    bool pastedTabs = false;

    friend bool operator==(const TypingPart&, const TypingPart&) = default;
};

// The parts of `text` in their order; none for the empty text.
QList<TypingPart> typingParts(const QString& text);
