#include "HtmlTagPattern.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

bool containsHtmlTag(QStringView text)
{
    // The first opening is enough: a ">" after any later opening is after this one too.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == u'<' && isAsciiLetter(text[at + 1])) {
            return text.indexOf(u'>', at + 2) >= 0;
        }
    }
    return false;
}
