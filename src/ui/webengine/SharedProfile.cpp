#include "SharedProfile.h"

#include "LocalContentInterceptor.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace {

QWebEngineProfile* makeProfile()
{
    auto* made = new QWebEngineProfile(QCoreApplication::instance());
    made->setHttpCacheType(QWebEngineProfile::NoCache);
    made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    made->setSpellCheckEnabled(false);
    made->setUrlRequestInterceptor(new LocalContentInterceptor(made));
    QObject::connect(made, &QWebEngineProfile::downloadRequested, made,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    return made;
}

} // namespace

QWebEngineProfile* SharedProfile::profile()
{
    static QWebEngineProfile* const made = makeProfile();
    return made;
}
