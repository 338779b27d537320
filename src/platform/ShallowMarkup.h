#pragma once

#include <QString>

// `html` with no more than `deepest` of its elements open inside one another, for a parser whose
// cost grows with the square of the nesting (Qt's): every element opened deeper is left out with
// its end tag, and its text stays where it was, a line break in place of the elements that
// would have put its text on a line of its own. Markup nested no deeper comes back unchanged.
// One pass over the text, however the elements nest or fail to close.
QString shallowMarkup(const QString& html, int deepest);
