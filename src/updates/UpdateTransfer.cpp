/*
 * Runs one HTTP GET as a coroutine and writes the body into the caller's device while it arrives.
 * Handlers on the reply's signals share two locals of the coroutine, the failure and the byte
 * count. A handler that meets a problem records it and aborts the reply, which lets the waiting
 * coroutine go on. A recorded failure is returned ahead of the network error that the abort
 * causes.
 */
#include "UpdateTransfer.h"

#include "core/AppSettings.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {

struct DeleteLater {
    // Nothing the reply still emits may reach the finished transfer's handlers.
    void operator()(QObject* object) const
    {
        object->disconnect();
        // The coroutine can be resumed from within one of the reply's own signals, so the deletion
        // waits until control is back in the event loop.
        object->deleteLater();
    }
};

QString notAllowed(const QUrl& url)
{
    // A user name or password in the address must not end up in an error text.
    return QStringLiteral("Refused to fetch %1: update addresses must be https (http only on this computer)")
        .arg(url.toDisplayString(QUrl::RemoveUserInfo));
}

} // namespace

UpdateError UpdateTransfer::error(Code code, const QString& description)
{
    return UpdateError{errorDomain, code, description, {}};
}

QCoro::Task<std::optional<UpdateError>> UpdateTransfer::fetch(QNetworkAccessManager& network, QUrl url, QIODevice& sink,
                                                              qint64 limit, std::chrono::milliseconds timeout)
{
    if (!AppSettings::isAllowedServiceUrl(url)) {
        co_return error(addressNotAllowed, notAllowed(url));
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    // Under this policy a redirect is followed only after redirectAllowed is emitted, so a target
    // is checked before it is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.get(request));

    std::optional<UpdateError> failure;
    qint64 received = 0;
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::redirected, raw, [&failure, raw](const QUrl& target) {
        if (AppSettings::isAllowedServiceUrl(target)) {
            Q_EMIT raw->redirectAllowed();
        } else {
            failure = error(addressNotAllowed, notAllowed(target));
            raw->abort();
        }
    });
    const auto consume = [&failure, &received, &sink, raw, limit] {
        if (failure) {
            return;
        }
        const QByteArray chunk = raw->readAll();
        // With a limit of 10 and chunks of 6 and 5 bytes, the first is stored; the second makes
        // the count 11 and is dropped, so the sink never gets more than the limit.
        received += chunk.size();
        if (received > limit) {
            // Set before the abort, which can emit the reply's signals before it returns.
            failure = error(tooLong, QStringLiteral("The server sent more than the %1 bytes expected").arg(limit));
            raw->abort();
        } else if (sink.write(chunk) != chunk.size()) {
            failure = error(writeFailed, QStringLiteral("Could not store the download: ") + sink.errorString());
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, consume);
    if (!raw->isFinished()) {
        co_await raw;
    }
    // Takes what may still lie in the reply's buffer after the last readyRead.
    consume();
    if (failure) {
        co_return failure;
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports an HTTP status such as 404 as a network error too. Only an error without any
    // status, say a refused connection, ends here; a 404 goes on to the status check.
    if (raw->error() != QNetworkReply::NoError && !status.isValid()) {
        co_return error(transferFailed, raw->errorString());
    }
    if (status.toInt() < 200 || status.toInt() > 299) {
        co_return error(httpStatus, QStringLiteral("The server answered HTTP %1").arg(status.toInt()));
    }
    // A connection that breaks in mid-body has a good status and still an incomplete download.
    if (raw->error() != QNetworkReply::NoError) {
        co_return error(transferFailed, raw->errorString());
    }
    co_return std::nullopt;
}
