#pragma once

#include <QString>

// Where a browser's parser reads markup as a drawing's (svg) or a formula's (math) rather than as
// HTML: there, and only there, "/>" closes the element it ends, and a raw-text element's name
// opens an element like any other. Names are compared in any case of their ASCII letters.

// Whether a start tag `name` inside a drawing or formula ends it and its elements up to the
// nearest that holds HTML, and is read as HTML.
bool breaksOutOfForeignContent(QStringView name);

// An open element as those rules see it: whose element it is, and how a start tag in it is read.
// The same name holds HTML in one namespace and not in the other: a drawing's desc does, a
// formula's does not, and an svg inside a formula is a formula's element.
struct ElementSpace {
    enum class Space : unsigned char { html, svg, math };
    enum class Holds : unsigned char {
        // Elements of its own namespace.
        own,
        // HTML: an svg foreignObject, desc or title, a formula's annotation-xml of HTML.
        html,
        // HTML but for a formula's mglyph and malignmark: a formula's mi, mo, mn, ms and mtext.
        htmlButGlyphs,
        // Elements of its own namespace but a drawing: a formula's annotation-xml of anything else.
        ownAndDrawings,
    };
    Space space = Space::html;
    Holds holds = Holds::html;

    bool isForeign() const { return space != Space::html; }
    // Whether a start tag `name` in it is read as HTML (when it does not break out, a start tag
    // read otherwise opens an element of this one's namespace).
    bool readsAsHtml(QStringView name) const;
    // The element that the start tag `tag` of `name` opens in it, after any breaking out.
    ElementSpace opened(QStringView name, QStringView tag) const;
};
