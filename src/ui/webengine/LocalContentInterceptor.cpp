/*
 * Blocks a request unless its scheme is one of the three compared; those pass through unchanged.
 */
#include "LocalContentInterceptor.h"

#include "PictureShelf.h"

void LocalContentInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String("qrc") && scheme != QLatin1String("data") && scheme != PictureShelf::kScheme) {
        info.block(true);
    }
}
