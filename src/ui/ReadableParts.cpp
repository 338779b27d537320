/*
 * Gathers paragraphs behind a cursor whose anchor marks where the current part starts, and cuts
 * once the next paragraph begins more than `length` characters after it. The remainder is added at
 * the end, so there is at least one part.
 */
#include "ui/ReadableParts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

QList<QTextDocumentFragment> readableParts(QTextDocument& block, int from, int length)
{
    QList<QTextDocumentFragment> parts;
    QTextCursor part(&block);
    part.setPosition(from);
    for (QTextBlock paragraph = block.findBlock(from).next(); paragraph.isValid(); paragraph = paragraph.next()) {
        if (paragraph.position() - part.anchor() > length) {
            // Up to the break before this paragraph.
            part.setPosition(paragraph.position() - 1, QTextCursor::KeepAnchor);
            parts.append(QTextDocumentFragment(part));
            // Without KeepAnchor the anchor moves too, which starts the next part.
            part.setPosition(paragraph.position() - 1);
        }
    }
    part.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    parts.append(QTextDocumentFragment(part));
    return parts;
}
