#pragma once

#include <QString>

// Where a browser's parser reads markup as a drawing's (svg) or a formula's (math) rather than as
// HTML: there, and only there, "/>" closes the element it ends, and a raw-text element's name
// opens an element like any other. Names are compared in any case of their ASCII letters.

// Whether the element `name`, opened where markup is read as HTML, is a drawing or formula.
bool opensForeignContent(QStringView name);
// Whether a start tag `name` inside a drawing or formula ends it and its elements up to the
// nearest that holds HTML, and is read as HTML.
bool breaksOutOfForeignContent(QStringView name);
// Whether the foreign element `name` holds HTML again (an svg foreignObject, a formula's text).
bool holdsHtml(QStringView name);
