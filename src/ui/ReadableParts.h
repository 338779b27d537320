#pragma once

#include <QList>
#include <QTextDocumentFragment>

class QTextDocument;

// A block's rich text from position `from` (its start or a paragraph break) cut at paragraph breaks
// into parts of about `length` characters (a longer paragraph is a part of its own), for a view
// to take one at a time, each next one, which begins with the paragraph break before it, after
// the one before.
QList<QTextDocumentFragment> readableParts(QTextDocument& block, int from, int length);
