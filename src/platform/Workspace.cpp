/*
 * Filters addresses by scheme before the platform's openAddress() gets them. For a mailto address,
 * what is opened is the result of mailLinkToOpen(), not the address passed in.
 */
#include "Workspace.h"

#include "MailLink.h"

bool Workspace::openUrl(const QUrl& url)
{
    const std::optional<QUrl> address = openableUrl(url);
    return address && openAddress(*address);
}

std::optional<QUrl> Workspace::openableUrl(const QUrl& url)
{
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return mailLinkToOpen(url);
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    return std::nullopt;
}
