#include "platform/PictureBound.h"

#include "core/HtmlTag.h"
#include "core/HtmlTagPattern.h"
#include "platform/OutsidePicture.h"
#include "platform/PictureInMarkup.h"

#include <algorithm>
#include <array>

namespace {

bool isPictureAttribute(QStringView element, QStringView attribute)
{
    static constexpr std::array anywhere = {QLatin1StringView("src"), QLatin1StringView("srcset"),
                                            QLatin1StringView("imagesrcset"), QLatin1StringView("background"),
                                            QLatin1StringView("poster")};
    static constexpr std::array drawnPictures = {QLatin1StringView("image"), QLatin1StringView("feimage"),
                                                 QLatin1StringView("use")};
    static constexpr std::array references = {QLatin1StringView("href"), QLatin1StringView("xlink:href")};
    // An animation can set any attribute, a picture's address among them, to each of its values:
    // all are read as addresses, and one that holds no picture stays as written.
    static constexpr std::array animations = {QLatin1StringView("set"), QLatin1StringView("animate"),
                                              QLatin1StringView("animatemotion"), QLatin1StringView("animatetransform"),
                                              QLatin1StringView("animatecolor")};
    static constexpr std::array animatedValues = {QLatin1StringView("to"), QLatin1StringView("from"),
                                                  QLatin1StringView("by"), QLatin1StringView("values")};
    return isAnyOf(attribute, anywhere) || (isAnyOf(element, drawnPictures) && isAnyOf(attribute, references)) ||
           (isAnyOf(element, animations) && isAnyOf(attribute, animatedValues));
}

// Whether the list `value` holds a character reference that may write one of its separators (a
// comma, a ";" or a space): the list a browser splits is then not the one written.
bool mayWriteASeparator(QStringView value)
{
    static constexpr std::array separators = {QLatin1StringView("&#"), QLatin1StringView("&comma;"),
                                              QLatin1StringView("&semi;"), QLatin1StringView("&Tab;"),
                                              QLatin1StringView("&NewLine;")};
    if (!value.contains(u'&')) {
        return false;
    }
    for (QLatin1StringView separator : separators) {
        if (value.contains(separator)) {
            return true;
        }
    }
    return false;
}

// Hands `visit` the address of each candidate of the srcset list `value` as a browser parses the
// list: an address is a run of non-spaces, and a comma at its end ends the candidate; else the
// candidate's descriptions run to the next comma outside parentheses. Stops at the first address
// `visit` refuses, and returns whether it accepted all.
template <typename Visit> bool forEachCandidate(QStringView value, Visit visit)
{
    qsizetype at = 0;
    for (;;) {
        while (at < value.size() && (isHtmlSpace(value[at]) || value[at] == u',')) {
            ++at;
        }
        if (at >= value.size()) {
            return true;
        }
        qsizetype end = at;
        while (end < value.size() && !isHtmlSpace(value[end])) {
            ++end;
        }
        qsizetype addressEnd = end;
        while (value[addressEnd - 1] == u',') {
            --addressEnd;
        }
        if (!visit(value.sliced(at, addressEnd - at))) {
            return false;
        }
        at = end;
        if (addressEnd < end) {
            continue;
        }
        for (bool inParentheses = false; at < value.size(); ++at) {
            if (inParentheses) {
                inParentheses = value[at] != u')';
            } else if (value[at] == u',') {
                ++at;
                break;
            } else {
                inParentheses = value[at] == u'(';
            }
        }
    }
}

// The address a browser reads in an attribute's value: without tabs and line ends, and without
// the control characters and spaces at its ends.
QString addressIn(QStringView value)
{
    QString address = value.toString();
    address.remove(u'\t').remove(u'\n').remove(u'\r');
    qsizetype from = 0;
    qsizetype to = address.size();
    while (from < to && address[from].unicode() <= 0x20) {
        ++from;
    }
    while (to > from && address[to - 1].unicode() <= 0x20) {
        --to;
    }
    return address.sliced(from, to - from);
}

qsizetype schemeEnd(QStringView address)
{
    qsizetype at = 0;
    while (at < address.size() && !QStringView(u":/?#").contains(address[at])) {
        ++at;
    }
    return at;
}

} // namespace

PictureBound::PictureBound(AddressShown addressShown)
    : m_addressShown(std::move(addressShown))
{
}

const QString& PictureBound::update(const QString& content)
{
    if (!goesOn(content)) {
        *this = PictureBound(m_addressShown);
    }
    m_content = content;
    m_shown.truncate(m_shownRead);
    readFrom(content);
    return m_shown;
}

bool PictureBound::keeps(QStringView address)
{
    const std::optional<QSize> size = heldPictureSize(address);
    if (!size || !OutsidePicture::isWithinBound(*size)) {
        return false;
    }
    const qint64 pixels = qint64(size->width()) * size->height();
    if (m_pixels + pixels > OutsidePicture::kMostPixelsInAll) {
        return false;
    }
    m_pixels += pixels;
    return true;
}

void PictureBound::readFrom(const QString& content)
{
    const QStringView text(content);
    qsizetype copied = m_read;
    // Where the text since the last start tag begins, and whether Qt's parser may read markup in
    // it where the page reads none: it is a raw-text element's, or in a drawing or formula.
    qsizetype textFrom = m_read;
    bool qtReadsMore = m_open.inForeignElement();
    // A "<" at the very end opens what comes next.
    const QStringView whole = text.endsWith(u'<') ? text.chopped(1) : text;
    const qsizetype stop = readStartTags(whole, m_read, m_open, [&](qsizetype at, const HtmlTag& tag, qsizetype end) {
        if (qtReadsMore) {
            boundTagsQtReadsIn(text, textFrom, at, copied);
        }
        boundAttributes(text, at, tag, copied, true);
        textFrom = tag.end;
        qtReadsMore = end > tag.end || m_open.inForeignElement();
    });
    if (qtReadsMore) {
        boundTagsQtReadsIn(text, textFrom, stop, copied);
    }
    m_shown += text.sliced(copied, stop - copied);
    m_read = stop;
    m_shownRead = m_shown.size();
    // The rest is a comment or raw text, shown as the text it is, or a tag still being written.
    const HtmlTag rest = stop < text.size() ? HtmlTag::read(text, stop, m_open.inForeignElement()) : HtmlTag();
    const bool unendedStartTag = rest.kind == HtmlTag::Kind::start && rest.end < 0;
    if (!unendedStartTag || !containsHtmlTag(text)) {
        m_shown += text.sliced(stop);
    }
}

PictureBound::Syntax PictureBound::syntaxOf(QStringView attribute)
{
    static constexpr std::array candidates = {QLatin1StringView("srcset"), QLatin1StringView("imagesrcset")};
    static constexpr std::array values = {QLatin1StringView("values")};
    return isAnyOf(attribute, candidates) ? Syntax::candidates
           : isAnyOf(attribute, values)   ? Syntax::values
                                          : Syntax::address;
}

void PictureBound::boundAttributes(QStringView text, qsizetype at, const HtmlTag& tag, qsizetype& copied,
                                   bool aTagToThePage)
{
    // "<", its name, ">": no attribute.
    if (tag.end - at == tag.name.size() + 2) {
        return;
    }
    forEachAttribute(text.sliced(at, tag.end - at), [&](const HtmlAttribute& attribute) {
        if (!isPictureAttribute(tag.name, attribute.name)) {
            return;
        }
        m_keptHeld.clear();
        if (!keepsValue(attribute.value, syntaxOf(attribute.name))) {
            m_shown += text.sliced(copied, at + attribute.start - copied);
            copied = at + attribute.end;
            return;
        }
        if (!aTagToThePage) {
            return;
        }
        for (const KeptHeld& held : std::as_const(m_keptHeld)) {
            const qsizetype writtenAt = held.written.data() - text.data();
            m_shown += text.sliced(copied, writtenAt - copied);
            m_shown += m_addressShown(held.address);
            copied = writtenAt + held.written.size();
        }
    });
}

void PictureBound::boundTagsQtReadsIn(QStringView text, qsizetype from, qsizetype to, qsizetype& copied)
{
    const QStringView read = text.first(to);
    for (qsizetype at = read.indexOf(u'<', from); at >= 0; at = read.indexOf(u'<', at + 1)) {
        if (at + 1 >= read.size() || read[at + 1] == u'/') {
            continue;
        }
        // Qt's parser knows no CDATA section: it reads one as a declaration, up to its first ">".
        const HtmlTag tag = HtmlTag::read(read, at);
        if (tag.end < 0) {
            return;
        }
        if (tag.kind == HtmlTag::Kind::start) {
            boundAttributes(text, at, tag, copied, false);
        }
        at = std::max(at, tag.end - 1);
    }
}

bool PictureBound::keepsValue(QStringView value, Syntax syntax)
{
    switch (syntax) {
    case Syntax::address:
        return keepsAddress(value);
    case Syntax::candidates:
        return !mayWriteASeparator(value) &&
               forEachCandidate(value, [this](QStringView address) { return keepsAddress(address); });
    case Syntax::values:
        if (mayWriteASeparator(value)) {
            return false;
        }
        for (QStringView item : value.tokenize(u';')) {
            const qsizetype from = skipHtmlSpaces(item, 0);
            qsizetype to = item.size();
            while (to > from && isHtmlSpace(item[to - 1])) {
                --to;
            }
            if (to > from && !keepsAddress(item.sliced(from, to - from))) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool PictureBound::keepsAddress(QStringView written)
{
    const QString address = addressIn(written);
    const QStringView scheme = QStringView(address).first(schemeEnd(address));
    // A character reference can write any address, one held in the markup among them.
    if (scheme.contains(u'&')) {
        return false;
    }
    const bool held = scheme.size() < address.size() && address[scheme.size()] == u':' &&
                      scheme.compare(QLatin1StringView("data"), Qt::CaseInsensitive) == 0;
    if (!held) {
        return true;
    }
    // Nor are its bytes then what a browser reads.
    if (address.contains(u'&') || !keeps(address)) {
        return false;
    }
    if (m_addressShown) {
        m_keptHeld.append({written, address});
    }
    return true;
}
