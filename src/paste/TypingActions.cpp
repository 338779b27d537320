#include "TypingActions.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>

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

// The one key a cluster is typed with; none for a control character that is neither a line break
// nor a tab.
std::optional<KeyAction> characterAction(const QString& cluster)
{
    if (cluster == u"\n" || cluster == u"\r\n" || cluster == u"\r") {
        return KeyAction::named(Qt::Key_Return, Qt::ShiftModifier);
    }
    if (cluster == u"\t") {
        return KeyAction::named(Qt::Key_Tab);
    }
    if (cluster.size() == 1 && cluster.front().category() == QChar::Other_Control) {
        return std::nullopt;
    }
    return KeyAction::character(cluster);
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

// The end of the cluster that starts at `start`. Qt's finder misplaces boundaries after some
// scripts' syllables (a line break cut in two, a tab joined to its neighbour), so the rules that
// hold whatever the script are applied again: a control character stands alone, CR LF is one.
qsizetype clusterEnd(const QString& text, qsizetype start, QTextBoundaryFinder& clusters)
{
    const qsizetype found = std::max(clusters.toNextBoundary(), start + 1);
    qsizetype end = found;
    if (text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n') {
        end = start + 2;
    } else if (isControl(text[start])) {
        end = start + 1;
    } else {
        for (qsizetype at = start + 1; at < found; ++at) {
            if (isControl(text[at])) {
                end = at;
                break;
            }
        }
    }
    if (end != found) {
        clusters.setPosition(end);
    }
    return end;
}

} // namespace

TypingActions typingActions(const QString& text, bool replaceEnterWithTab)
{
    const QList<Token> tokenTable = tokens(replaceEnterWithTab);
    // Where each token occurs next; found again only once passed, so the text is searched once.
    QList<qsizetype> nextAt(tokenTable.size(), -1);
    TypingActions actions;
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
            const qsizetype end = clusterEnd(before, start, clusters);
            const QString cluster = before.mid(start, end - start);
            if (const std::optional<KeyAction> action = characterAction(cluster)) {
                actions.keys << *action;
            } else {
                actions.droppedControls += cluster;
            }
            start = end;
        }
        if (found == nullptr) {
            break;
        }
        actions.keys << KeyAction::named(found->key, found->modifiers);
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
