#pragma once

#include "updates/UpdateItem.h"

#include <QCoro/QCoroTask>
#include <QIODevice>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

// One GET of the update feed or an update archive, streamed into `sink`. Only allowed addresses
// are fetched, redirects included (https; plain http only on a loopback host). A body longer
// than `limit` bytes is cut off and reported, so a hostile server cannot fill the disk.
class UpdateTransfer {
public:
    static inline const QString errorDomain = QStringLiteral("QuorbelleUpdater");

    enum Code {
        feedNotConfigured = 1,
        addressNotAllowed = 2,
        transferFailed = 3,
        httpStatus = 4,
        tooLong = 5,
        writeFailed = 6,
        feedUnreadable = 7,
        lengthMismatch = 8,
        signatureMismatch = 9,
        noSigningKey = 10,
        stagingFailed = 11,
        unpackFailed = 12,
        incompleteArchive = 13,
        replaceFailed = 14,
        relaunchFailed = 15,
        notEnoughSpace = 16,
        wrongVersion = 17,
        unsafeMember = 18,
    };

    static UpdateError error(Code code, const QString& description);

    // None when the whole body arrived; otherwise why not.
    static QCoro::Task<std::optional<UpdateError>> fetch(QNetworkAccessManager& network, QUrl url, QIODevice& sink,
                                                         qint64 limit, std::chrono::milliseconds timeout);
};
