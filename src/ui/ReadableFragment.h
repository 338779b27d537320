#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// What a reader of an HTML fragment sees, for a view that cannot render it: a rich text document
// holding only escaped text, the fragment's line breaks kept. Markup held escaped in a box of its
// own (an answer, a suggestion, a selection) is read as text as well. With `pasteLinks`, each
// "Paste to App" button of the transcript becomes a link in its place that pasteLinkTurn() reads.
QString readableFragmentHtml(const QString& fragment, bool pasteLinks);

// The turn that a paste link of readableFragmentHtml() names; none for any other link.
std::optional<int> pasteLinkTurn(const QUrl& link);
