/*
 * Builds one profile on first use and wires the request filter, picture handler and download
 * refusal into it; later calls return the same one.
 */
#include "SharedProfile.h"

#include "LocalContentInterceptor.h"
#include "PictureSchemeHandler.h"
#include "PictureShelf.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace {

QWebEngineProfile* makeProfile()
{
    // The application object owns the profile, so it must exist before the first call.
    auto* made = new QWebEngineProfile(QCoreApplication::instance());
    made->setHttpCacheType(QWebEngineProfile::NoCache);
    made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    made->setSpellCheckEnabled(false);
    made->setUrlRequestInterceptor(new LocalContentInterceptor(made));
    made->installUrlSchemeHandler(PictureShelf::kScheme.toLatin1(),
                                  new PictureSchemeHandler(SharedProfile::pictures(), made));
    QObject::connect(made, &QWebEngineProfile::downloadRequested, made,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    return made;
}

} // namespace

PictureShelf& SharedProfile::pictures()
{
    // A function static outlives the application object in main, and so the handler that keeps a
    // reference to it.
    static PictureShelf shelf;
    return shelf;
}

QWebEngineProfile* SharedProfile::profile()
{
    static QWebEngineProfile* const made = makeProfile();
    return made;
}
