#pragma once

#include <QString>

// `html` with no more than `deepest` of its elements open inside one another, for a parser whose
// cost grows with the square of the nesting (Qt's): every element opened deeper is left out with
// its end tag, and its text stays where it was, a line break in place of the elements that
// would have put its text on a line of its own. Markup nested no deeper comes back unchanged.
// One pass over the text, however the elements nest or fail to close.
// The parser reads the text of a raw-text element (textarea, title, script, style...) as a browser
// does, as text up to the element's end tag, or as Qt's does, as markup like any other; so too a
// CDATA section in a drawing or formula, as text up to its "]]>" or, as Qt's parser reads it, as a
// declaration that ends at its first ">". Qt's parser also opens an element at "<?" where a
// browser's reads a comment: for Qt's, such a comment is left out. A noscript element's content
// is markup either way, as a page that runs no script reads it.
enum class RawTextReading { asText, asMarkup };
QString shallowMarkup(const QString& html, int deepest, RawTextReading rawText = RawTextReading::asMarkup);
