#pragma once

#include "updates/UpdateItem.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reads the update feed: an RSS 2.0 channel whose items each carry a release's versions, notes,
// archive address and length and the archive's signature (the format is in the README). Items
// lacking what an installation needs are left out; a body that is not such a feed is an error.
class AppcastParser {
public:
    // The namespace of the feed's own elements.
    static inline const QString updateNamespace = QStringLiteral("https://quorbelle.app/xml-namespaces/update");

    // The feed; none when the body is not one, and then `error` says why.
    static std::optional<UpdateFeed> parse(const QByteArray& body, QString* error = nullptr);
};
