#include "CopyableTextField.h"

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
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    // Links are handed to the caller, never opened by the label itself.
    setOpenExternalLinks(false);
}

void CopyableTextField::setTextWithLink(const QString& text, const QString& linkedWords, const QUrl& url)
{
    setText(linkedMarkup(text, linkedWords, url));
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
