#include "platform/PictureBound.h"

#include "core/HtmlTag.h"
#include "core/HtmlTagPattern.h"
#include "platform/OutsidePicture.h"
#include "platform/PictureInMarkup.h"

#include <array>

namespace {

bool isPictureAttribute(QStringView element, QStringView attribute)
{
    static constexpr std::array anywhere = {QLatin1StringView("src"), QLatin1StringView("srcset"),
                                            QLatin1StringView("background"), QLatin1StringView("poster")};
    static constexpr std::array drawnPictures = {QLatin1StringView("image"), QLatin1StringView("feimage"),
                                                 QLatin1StringView("use")};
    static constexpr std::array references = {QLatin1StringView("href"), QLatin1StringView("xlink:href")};
    return isAnyOf(attribute, anywhere) || (isAnyOf(element, drawnPictures) && isAnyOf(attribute, references));
}

bool isList(QStringView attribute)
{
    static constexpr std::array lists = {QLatin1StringView("srcset")};
    return isAnyOf(attribute, lists);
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

const QString& PictureBound::update(const QString& content)
{
    if (!goesOn(content)) {
        *this = PictureBound();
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
    // A "<" at the very end opens what comes next.
    const QStringView whole = text.endsWith(u'<') ? text.chopped(1) : text;
    const qsizetype stop = readStartTags(whole, m_read, m_open, [&](qsizetype at, const HtmlTag& tag) {
        // "<", its name, ">": no attribute.
        if (tag.end - at == tag.name.size() + 2) {
            return;
        }
        forEachAttribute(text.sliced(at, tag.end - at), [&](const HtmlAttribute& attribute) {
            if (isPictureAttribute(tag.name, attribute.name) && !keepsValue(attribute.value, isList(attribute.name))) {
                m_shown += text.sliced(copied, at + attribute.start - copied);
                copied = at + attribute.end;
            }
        });
    });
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

bool PictureBound::keepsValue(QStringView value, bool isList)
{
    if (!isList) {
        return keepsAddress(value);
    }
    // A list's addresses and their descriptions are words of their own, its candidates a comma apart.
    for (qsizetype at = skipHtmlSpaces(value, 0); at < value.size(); at = skipHtmlSpaces(value, at)) {
        qsizetype end = at;
        while (end < value.size() && !isHtmlSpace(value[end])) {
            ++end;
        }
        QStringView word = value.sliced(at, end - at);
        while (!word.isEmpty() && word.front() == u',') {
            word = word.sliced(1);
        }
        while (!word.isEmpty() && word.back() == u',') {
            word.chop(1);
        }
        if (!word.isEmpty() && !keepsAddress(word)) {
            return false;
        }
        at = end;
    }
    return true;
}

bool PictureBound::keepsAddress(QStringView value)
{
    const QString address = addressIn(value);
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
    return !address.contains(u'&') && keeps(address);
}
