#include "SharedProfile.h"

#include "LocalContentInterceptor.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <malloc.h>

namespace {

QWebEngineProfile* s_profile = nullptr;
int s_pages = 0;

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

QWebEngineProfile* SharedProfile::forNewPage()
{
    if (!s_profile) {
        s_profile = makeProfile();
    }
    ++s_pages;
    return s_profile;
}

void SharedProfile::pageGone()
{
    --s_pages;
}

bool SharedProfile::release()
{
    // The engine requires a profile to outlive its pages.
    if (s_pages > 0) {
        return false;
    }
    delete s_profile;
    s_profile = nullptr;
    // The engine frees what the profile held on its own threads a little later; the allocator
    // hands the emptied heap back only when asked.
    QTimer::singleShot(3000, [] { malloc_trim(0); });
    return true;
}
