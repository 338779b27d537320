#pragma once

#include "core/OpenElements.h"

#include <QList>
#include <QString>

#include <functional>

// One bound for the pictures a content holds (an answer, a suggestion, a selection), taken where the
// content comes in, so that the page, the text view, the readable text and the copy all see the
// same pictures. Each picture is measured from its header, never decoded (OutsidePicture); one past
// OutsidePicture::kMostPixels, one that would take the content past kMostPixelsInAll, and one that
// cannot be measured are left out, as if they were not there: the attribute that names it goes,
// and its element stays with its words and its alt text. A browser takes a picture from any
// attribute that names one (src, srcset, background, poster, an SVG image's href, the value an SVG
// animation sets); a style sheet or a style attribute names none that is ever loaded, as the page
// takes both away and the readable text decodes nothing.
class PictureBound {
public:
    // What a kept picture's address becomes in what is shown; none: the address itself.
    using AddressShown = std::function<QString(QStringView address)>;
    // Each picture held in the markup and kept is shown as `addressShown` makes its address (as a
    // browser reads it) over, in place: the rest of its attribute stays as written.
    explicit PictureBound(AddressShown addressShown = {});

    // `content` with its pictures past the bound left out. A content that goes on from the last one
    // is read again only from where the last reading stopped; a start tag that has not ended by the
    // end of markup is left out until it ends, as a parser leaves it out there, so that what is
    // shown only ever grows at its end as the content does.
    const QString& update(const QString& content);
    // Whether `content` goes on from the last one: what is shown of it then goes on from what was.
    bool goesOn(const QString& content) const { return content.startsWith(m_content); }

    // Whether the picture held in the "data:" address `address` is within the bound; it is counted
    // when it is.
    bool keeps(QStringView address);

private:
    // Shows the content from where the last reading stopped.
    void readFrom(const QString& content);
    // Shows the start tag `tag` at `at` in `text`, from `copied` on, with its pictures past the
    // bound left out and, where the page reads it as a tag, its kept pictures' addresses made over.
    void boundAttributes(QStringView text, qsizetype at, const HtmlTag& tag, qsizetype& copied, bool aTagToThePage);
    // The same of the start tags that Qt's parser, which reads the markup for the text view and
    // the copy, reads from `from` to `to`, where the page reads none: in the text of a raw-text
    // element (a textarea, an iframe...), and after a CDATA section's first ">" in a drawing. The
    // page shows them as the text they are.
    void boundTagsQtReadsIn(QStringView text, qsizetype from, qsizetype to, qsizetype& copied);
    // How an attribute's value names its pictures: one address, a list of candidates (srcset), a
    // list a ";" apart (the values an SVG animation goes through).
    enum class Syntax { address, candidates, values };
    static Syntax syntaxOf(QStringView attribute);
    // Whether the value of a picture's attribute is shown: it names no picture held in the markup,
    // or only such pictures within the bound (counted).
    bool keepsValue(QStringView value, Syntax syntax);
    // The same of one address as written in a value; a held picture kept is noted in m_keptHeld
    // when its address is shown made over.
    bool keepsAddress(QStringView written);

    // A held picture kept: where its address is written in the content, and the address.
    struct KeptHeld {
        QStringView written;
        QString address;
    };

    AddressShown m_addressShown;
    QList<KeptHeld> m_keptHeld;
    QString m_content;
    QString m_shown;
    // Where in the content the last reading stopped, and the same place in what is shown.
    qsizetype m_read = 0;
    qsizetype m_shownRead = 0;
    OpenElements m_open;
    qint64 m_pixels = 0;
};
