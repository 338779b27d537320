#include "TypingActions.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

struct Token {
    QStringView text;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// In the order they are tried at each position.
QList<Token> tokens(bool replaceEnterWithTab)
{
    return {
        {kReturnToken, replaceEnterWithTab ? Qt::Key_Tab : Qt::Key_Return, Qt::NoModifier},
        {kShiftReturnToken, Qt::Key_Return, Qt::ShiftModifier},
        {kTabToken, Qt::Key_Tab, Qt::NoModifier},
        {kShiftTabToken, Qt::Key_Tab, Qt::ShiftModifier},
    };
}

KeyAction characterAction(const QString& cluster)
{
    if (cluster == u"\n" || cluster == u"\r\n" || cluster == u"\r") {
        return KeyAction::named(Qt::Key_Return, Qt::ShiftModifier);
    }
    if (cluster == u"\t") {
        return KeyAction::named(Qt::Key_Tab);
    }
    return KeyAction::character(cluster);
}

} // namespace

QList<KeyAction> typingActions(const QString& text, bool replaceEnterWithTab)
{
    const QList<Token> tokenTable = tokens(replaceEnterWithTab);
    // Where each token occurs next; found again only once passed, so the text is searched once.
    QList<qsizetype> nextAt(tokenTable.size(), -1);
    QList<KeyAction> actions;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype tokenAt = text.size();
        const Token* found = nullptr;
        for (qsizetype i = 0; i < tokenTable.size(); ++i) {
            if (nextAt[i] != text.size() && nextAt[i] < position) {
                const qsizetype at = text.indexOf(tokenTable[i].text, position);
                nextAt[i] = at < 0 ? text.size() : at;
            }
            if (nextAt[i] < tokenAt) {
                tokenAt = nextAt[i];
                found = &tokenTable[i];
            }
        }
        // The text before the token is cut into clusters on its own: a character that joins what
        // follows it (a prepend mark) must not swallow the token's "<".
        const QString before = text.mid(position, tokenAt - position);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, before);
        for (qsizetype start = 0; start < before.size();) {
            qsizetype end = std::max(clusters.toNextBoundary(), start + 1);
            // CR LF is one line break, though Qt's cluster finder sometimes cuts it in two.
            if (before[end - 1] == u'\r' && end < before.size() && before[end] == u'\n') {
                clusters.setPosition(++end);
            }
            actions << characterAction(before.mid(start, end - start));
            start = end;
        }
        if (found == nullptr) {
            break;
        }
        actions << KeyAction::named(found->key, found->modifiers);
        position = tokenAt + found->text.size();
    }
    return actions;
}

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (clusters.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}
