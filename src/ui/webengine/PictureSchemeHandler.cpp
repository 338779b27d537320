/*
 * Answers picture requests from memory: the scheme is registered first, then each request's
 * address is looked up on the shelf.
 */
#include "PictureSchemeHandler.h"

#include "PictureShelf.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

void PictureSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme scheme(PictureShelf::kScheme.toLatin1());
    // Path syntax means no host part, so the URL's path is exactly the shelf's key.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // As the page's own scheme is: a page on a secure scheme loads no picture from another.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PictureSchemeHandler::PictureSchemeHandler(const PictureShelf& shelf, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_shelf(shelf)
{
}

void PictureSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const std::optional<PictureShelf::Picture> picture = m_shelf.pictureAt(job->requestUrl());
    if (!picture || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the buffer, which must outlive this call because the engine reads it after
    // reply returns.
    auto* body = new QBuffer(job);
    body->setData(picture->bytes);
    job->reply(picture->mimeType, body);
}
