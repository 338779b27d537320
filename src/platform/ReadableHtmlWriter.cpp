/*
 * Walks a document's frames, blocks and fragments in order and appends markup to one string.
 * Frames and table cells share one range walk, which hands blocks on to be written as list items,
 * preformatted lines, rulers, headings or paragraphs. Preformatted text and lists span several
 * blocks, so their open state is kept between blocks, and whatever cannot continue them closes
 * them before it writes its own tags. Character formats become tags nested around each fragment's
 * escaped text.
 */
#include "platform/ReadableHtmlWriter.h"

#include "platform/PictureInMarkup.h"
#include "platform/Workspace.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

namespace {

// The bullet styles and an undefined one count as unordered; every other style, such as decimal,
// letters or Roman numerals, gives a numbered list. The start and end tags both rely on this
// answer, so they match.
bool isOrdered(const QTextList* list)
{
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListStyleUndefined:
        return false;
    default:
        return true;
    }
}

// Qt reads code, tt, kbd and samp as the monospace family.
bool isCode(const QTextCharFormat& format)
{
    return format.fontFixedPitch() ||
           format.fontFamilies().toStringList().contains(QLatin1String("monospace"), Qt::CaseInsensitive);
}

QString escaped(const QString& text, bool inPre)
{
    // Escaping comes before the line separators are replaced, or the "<br>" put in for them would
    // be escaped too.
    QString html = text.toHtmlEscaped();
    // Qt puts this character where an object such as an image stands. A fragment of nothing else
    // becomes empty, and writeFragment then writes no tags for it.
    html.remove(QChar::ObjectReplacementCharacter);
    return html.replace(QChar::LineSeparator, inPre ? QStringLiteral("\n") : QStringLiteral("<br>"));
}

QString wrapped(const QString& html, const QString& tag)
{
    return u'<' + tag + u'>' + html + QStringLiteral("</") + tag + u'>';
}

} // namespace

QString ReadableHtmlWriter::write(const QTextDocument& document)
{
    ReadableHtmlWriter writer;
    writer.writeFrame(document.rootFrame());
    return writer.m_html;
}

void ReadableHtmlWriter::writeFrame(const QTextFrame* frame)
{
    writeRange(frame->begin(), frame->end());
}

void ReadableHtmlWriter::writeRange(QTextFrame::iterator from, QTextFrame::iterator to)
{
    for (auto it = from; it != to; ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            // A child frame starts outside any list or preformatted text. A table's cells
            // therefore begin with no list open, and the closing at the end of each cell's range
            // cannot reach a list outside the table.
            closePre();
            closeListsTo(0);
            if (const auto* table = qobject_cast<const QTextTable*>(child)) {
                writeTable(table);
            } else {
                writeFrame(child);
            }
        } else if (it.currentBlock().isValid()) {
            writeBlock(it.currentBlock());
        }
    }
    closePre();
    closeListsTo(0);
}

void ReadableHtmlWriter::writeTable(const QTextTable* table)
{
    const int headerRows = table->format().headerRowCount();
    m_html += QStringLiteral("<table>");
    for (int row = 0; row < table->rows(); ++row) {
        m_html += QStringLiteral("<tr>");
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A cell that spans rows or columns is written once, where it begins.
            if (!cell.isValid() || cell.row() != row || cell.column() != column) {
                continue;
            }
            const QString tag = row < headerRows ? QStringLiteral("th") : QStringLiteral("td");
            m_html += u'<' + tag;
            if (cell.rowSpan() > 1) {
                m_html += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
            }
            if (cell.columnSpan() > 1) {
                m_html += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
            }
            m_html += u'>';
            // The range closes its own lists and preformatted text before it returns, so none
            // stays open across the cell's end tag.
            writeRange(cell.begin(), cell.end());
            m_html += QStringLiteral("</") + tag + u'>';
        }
        m_html += QStringLiteral("</tr>");
    }
    m_html += QStringLiteral("</table>");
}

void ReadableHtmlWriter::writeBlock(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (QTextList* list = block.textList()) {
        closePre();
        writeListItem(block, list);
        return;
    }
    closeListsTo(0);
    // Tested before the check for empty paragraphs, so blank lines survive: the blocks "a", "" and
    // "b" give "<pre>a", a line break, then a line break and "b". The end tag waits for
    // closePre().
    if (format.nonBreakableLines()) {
        // The lines of one preformatted text come as blocks of their own.
        m_html += m_inPre ? QStringLiteral("\n") : QStringLiteral("<pre>");
        m_inPre = true;
        writeInline(block, false, true);
        return;
    }
    closePre();
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        m_html += QStringLiteral("<hr>");
        return;
    }
    // A block's length counts the separator that ends it: an empty paragraph shows nothing.
    if (block.length() <= 1) {
        return;
    }
    const int level = format.headingLevel();
    // Level 0 is ordinary text, and a level past 6 has no HTML tag, so both become paragraphs.
    const bool isHeading = level >= 1 && level <= 6;
    const QString tag = isHeading ? QStringLiteral("h%1").arg(level) : QStringLiteral("p");
    m_html += u'<' + tag + u'>';
    writeInline(block, isHeading, false);
    m_html += QStringLiteral("</") + tag + u'>';
}

void ReadableHtmlWriter::writeListItem(const QTextBlock& block, QTextList* list)
{
    const auto open =
        std::find_if(m_lists.cbegin(), m_lists.cend(), [&](const OpenList& at) { return at.list == list; });
    if (open != m_lists.cend()) {
        // Items of an open list resume it once the lists inside it are closed: at index 0 of two
        // open lists, the depth is 1 and the inner list ends.
        closeListsTo(open - m_lists.cbegin() + 1);
    } else {
        // A list indented past the one open goes inside its open item; any other ends the lists it
        // is not inside.
        const int indent = list->format().indent();
        // With lists of indent 1 and 2 open, a new list of indent 2 closes the second, then stops
        // at the first and opens inside its item. One of indent 1 closes both.
        while (!m_lists.isEmpty() && m_lists.last().list->format().indent() >= indent) {
            closeListsTo(m_lists.size() - 1);
        }
        m_html += isOrdered(list) ? QStringLiteral("<ol>") : QStringLiteral("<ul>");
        m_lists.append({list, false});
    }
    // The previous item is ended only now, not after its own text, so that a deeper list could
    // still go inside it.
    if (m_lists.last().itemOpen) {
        m_html += QStringLiteral("</li>");
    }
    m_html += QStringLiteral("<li>");
    m_lists.last().itemOpen = true;
    writeInline(block, false, false);
}

void ReadableHtmlWriter::writeInline(const QTextBlock& block, bool inHeading, bool inPre)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        writeFragment(it.fragment(), inHeading, inPre);
    }
}

void ReadableHtmlWriter::writeFragment(const QTextFragment& fragment, bool inHeading, bool inPre)
{
    if (!fragment.isValid()) {
        return;
    }
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
        const QString source = format.toImageFormat().name();
        // An image with any other source, such as a web address or a file, is dropped without a
        // trace in the text.
        if (isPictureHeldInMarkup(source)) {
            m_html += QStringLiteral("<img src=\"") + source.toHtmlEscaped() + QStringLiteral("\">");
        }
        return;
    }
    QString html = escaped(fragment.text(), inPre);
    if (html.isEmpty()) {
        return;
    }
    // A link whose address is not openable keeps its text but gets no "<a>".
    const std::optional<QUrl> link =
        format.isAnchor() ? Workspace::openableUrl(QUrl(format.anchorHref())) : std::optional<QUrl>();
    // The tags are nested from here outwards, code innermost and the link outermost: a bold
    // superscript 2 becomes "<b><sup>2</sup></b>". Inside "<pre>" the code tag is left out.
    if (isCode(format) && !inPre) {
        html = wrapped(html, QStringLiteral("code"));
    }
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
        html = wrapped(html, QStringLiteral("sup"));
    } else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
        html = wrapped(html, QStringLiteral("sub"));
    }
    if (format.fontStrikeOut()) {
        html = wrapped(html, QStringLiteral("s"));
    }
    // A link is underlined as a link.
    if (format.fontUnderline() && !format.isAnchor()) {
        html = wrapped(html, QStringLiteral("u"));
    }
    if (format.fontItalic()) {
        html = wrapped(html, QStringLiteral("i"));
    }
    // A heading is bold as a heading.
    if (format.fontWeight() >= QFont::DemiBold && !inHeading) {
        html = wrapped(html, QStringLiteral("b"));
    }
    if (link) {
        html = QStringLiteral("<a href=\"") + link->toString(QUrl::FullyEncoded).toHtmlEscaped() +
               QStringLiteral("\">") + html + QStringLiteral("</a>");
    }
    m_html += html;
}

void ReadableHtmlWriter::closeListsTo(qsizetype depth)
{
    // Lists end innermost first, each after its open item, which keeps the tags properly nested. A
    // depth at or above the number of open lists closes nothing.
    while (m_lists.size() > depth) {
        const OpenList list = m_lists.takeLast();
        if (list.itemOpen) {
            m_html += QStringLiteral("</li>");
        }
        m_html += isOrdered(list.list) ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
    }
}

void ReadableHtmlWriter::closePre()
{
    if (m_inPre) {
        m_html += QStringLiteral("</pre>");
        m_inPre = false;
    }
}
