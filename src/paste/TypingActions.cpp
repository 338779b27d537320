#include "TypingActions.h"

#include <QTextBoundaryFinder>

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
    QList<KeyAction> actions;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    while (position < text.size()) {
        const QStringView rest = QStringView(text).mid(position);
        auto token = std::find_if(tokenTable.begin(), tokenTable.end(),
                                  [&](const Token& token) { return rest.startsWith(token.text); });
        if (token != tokenTable.end()) {
            actions << KeyAction::named(token->key, token->modifiers);
            position += token->text.size();
            continue;
        }
        clusters.setPosition(position);
        const qsizetype end = clusters.toNextBoundary();
        actions << characterAction(text.mid(position, end - position));
        position = end;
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
