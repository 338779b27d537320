#include "CopyableTextField.h"

#include "ui/LabelLinkStop.h"

namespace {

QString markup(const QString& plain)
{
    QString escaped = plain.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

} // namespace

CopyableTextField::CopyableTextField(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setText(markup(text));
    setWordWrap(true);
    // The link's own stop takes the keyboard to it: the label's keyboard access to links would ask for a
    // second Tab for the same link.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::ClickFocus);
    // Links are handed to the caller, never opened by the label itself.
    setOpenExternalLinks(false);
    m_linkStop = new LabelLinkStop(this);
}

void CopyableTextField::setTextWithLink(const QString& text, const QString& linkedWords, const QUrl& url)
{
    setText(linkedMarkup(text, linkedWords, url));
    m_linkStop->placeOverLink();
}

QString CopyableTextField::linkedMarkup(const QString& text, const QString& linkedWords, const QUrl& url)
{
    const qsizetype at = linkedWords.isEmpty() ? -1 : text.indexOf(linkedWords, 0, Qt::CaseSensitive);
    if (at < 0 || !url.isValid()) {
        return markup(text);
    }
    const QString href = QString::fromUtf8(url.toEncoded()).toHtmlEscaped();
    return markup(text.left(at)) + QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + markup(linkedWords) +
           QStringLiteral("</a>") + markup(text.mid(at + linkedWords.size()));
}
