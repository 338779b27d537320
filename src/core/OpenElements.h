#pragma once

#include "core/ForeignContent.h"
#include "core/HtmlTag.h"

#include <QHash>
#include <QList>
#include <QString>

#include <span>

// The elements a browser's parser holds open at a place in markup, followed tag by tag from the
// markup's start. Markup cut into pieces that are each parsed on their own has what is open at a
// piece's end closed there, by the parser; the start tags of the elements open there, put before
// the next piece, open them again, so its content stays inside them: a pre keeps its white space,
// a table goes on as a table, a details element without "open" stays closed, a numbered list goes
// on counting, a link stays a link.
// The parser's rules are followed where they decide what stays open: void and raw-text elements
// open nothing, "/>" closes only an element of a drawing or formula (svg, math: the HTML they
// hold, and the start tags that end them, open as ever; none of their own holds raw text; each
// knows its namespace, as what it holds depends on it), an end
// tag closes its element and all inside it when that element is within the tag's scope (ignored
// otherwise), and the start tags that end an open paragraph, list item, term or definition,
// heading, table row or cell, link, button or option end it here too.
// The changes since the last settle() are kept, so the elements can be taken back to how they
// stood at any place since.
class OpenElements {
public:
    // A page nests elements no deeper than this; a parser puts each deeper one beside the last.
    static constexpr qsizetype kDeepestShown = 512;

    // Takes in the construct `tag` read at its "<" at `at`: a start or an end tag. Any other
    // construct opens and closes nothing.
    void take(qsizetype at, const HtmlTag& tag);

    qsizetype depth() const { return m_stack.size(); }
    // Whether the start tag `name` that comes next is read as HTML rather than as a drawing's or
    // formula's: only then can it open raw text.
    bool readsAsHtml(QStringView name) const { return innermost().readsAsHtml(name); }
    // Whether the innermost element open is one of a drawing or formula, one that holds HTML
    // included: in it, "<![CDATA[" opens a CDATA section.
    bool inForeignElement() const { return innermost().isForeign(); }
    // Whether a drawing or formula is open at any depth.
    bool holdsForeignContent() const;
    // The start tags, as written in `html`, that open the outermost `count` elements open again
    // (kDeepestShown at most); an ordered list's starts at the number its next item takes.
    QString reopening(QStringView html, qsizetype count) const;

    qsizetype changeCount() const { return m_changes.size(); }
    // The fewest elements open at any time since the first `count` changes.
    qsizetype lowestDepthSince(qsizetype count) const;
    // Takes back every change after the first `count` since the last settle().
    void rewind(qsizetype count);
    // Keeps the elements as they stand: the changes so far can no longer be taken back.
    void settle() { m_changes.clear(); }

private:
    struct Element {
        int name = 0;
        // Its start tag in the markup.
        qsizetype start = 0;
        qsizetype end = 0;
        // Of a list, the items opened in it; of a list item, where its list is, else -1.
        qsizetype items = 0;
        qsizetype list = -1;
        ElementSpace space = {};
    };
    struct Change {
        bool opened = false;
        Element element;
    };

    // What the markup is read as at the top.
    static constexpr ElementSpace kTop{};

    const ElementSpace& innermost() const { return m_stack.isEmpty() ? kTop : m_stack.last().space; }
    void takeStartTag(qsizetype at, const HtmlTag& tag);
    void takeEndTag(const HtmlTag& tag);
    // The tag name `written` as a number; the same for any letter case. Leaves it in m_name in
    // lower case.
    int number(QStringView written);
    qsizetype topmost(int name) const;
    // Where the topmost element `name` is when none of `boundaries` is open inside it; else -1.
    qsizetype inScope(int name, std::span<const int> boundaries) const;
    void closeFrom(qsizetype index);
    void push(const Element& element);
    Element pop();

    QList<Element> m_stack;
    // Where the elements of each name are in m_stack, bottom first.
    QList<QList<qsizetype>> m_positions;
    // Names of elements no rule knows, in the order first met.
    QHash<QString, int> m_otherNames;
    QString m_name;
    QList<Change> m_changes;
};
