/*
 * Checks how the backend's JSON becomes a Session and is written back. The helpers start from one
 * valid object and change a single key, so a failure points at that key. Reading accepts a missing
 * or null alias and unknown keys; the faults tested throw a DecodingError that tells the kind and
 * the path of the member. Writing leaves out an alias that is not set and gives the date in UTC.
 */
#include "core/Session.h"
#include "core/DecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject parse(const char* json)
{
    // Malformed text gives an empty object and no error, so a slip in a literal shows up only as
    // missing keys.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonObject validSession()
{
    return parse(R"({"session_id": "s-1", "created_at": "2025-03-01T14:05:09Z", "screenshot_count": 0,
                     "content_paths": []})");
}

QJsonObject validSessionWith(const QString& key, const QJsonValue& value)
{
    QJsonObject object = validSession();
    // Undefined stands for a missing key, which is not the same as null: for session_id one is
    // reported as keyNotFound, the other as valueNotFound.
    if (value.isUndefined()) {
        object.remove(key);
    } else {
        object.insert(key, value);
    }
    return object;
}

} // namespace

TEST(Session, ReadsTheBackendsObject)
{
    const Session plain = Session::fromJson(validSession());
    EXPECT_EQ(plain.sessionId, QStringLiteral("s-1"));
    EXPECT_EQ(plain.alias, std::nullopt);
    EXPECT_EQ(plain.createdAt, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC));
    EXPECT_EQ(plain.screenshotCount, 0);
    EXPECT_TRUE(plain.contentPaths.isEmpty());

    EXPECT_EQ(Session::fromJson(validSessionWith(QStringLiteral("alias"), QJsonValue::Null)).alias, std::nullopt);
    EXPECT_EQ(Session::fromJson(validSessionWith(QStringLiteral("alias"), QStringLiteral("Work"))).alias,
              QStringLiteral("Work"));
    const Session full = Session::fromJson(parse(R"({"session_id": "s-2", "created_at": "2025-03-01T15:05:09+01:00",
        "screenshot_count": 9007199254740993, "content_paths": ["/a.png", "/b.png"], "unknown": {"x": 1}})"));
    EXPECT_EQ(full.createdAt, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC));
    // 2^53 + 1, the first whole number a double cannot hold. Read through a double it would end in
    // 992, so the count must be taken as a 64-bit integer.
    EXPECT_EQ(full.screenshotCount, Q_INT64_C(9007199254740993));
    EXPECT_EQ(full.contentPaths, QStringList({QStringLiteral("/a.png"), QStringLiteral("/b.png")}));
}

TEST(Session, RejectsMissingWrongAndBadlyDatedMembers)
{
    using Kind = DecodingError::Kind;
    struct Case {
        const char* key;
        QJsonValue value; // Undefined: the key is removed
        Kind kind;
        const char* path;
    };
    // 1.5 and 1e30 are JSON numbers, but one is not whole and the other is far above the 64-bit
    // limit of about 9.2e18, so both count as a wrong type. Text in created_at has the right type
    // and fails as dataCorrupted, while a number there is a typeMismatch. Array indexes start at
    // 0, so the 3 is at content_paths[1].
    const Case cases[] = {
        {"session_id", QJsonValue::Undefined, Kind::keyNotFound, "session_id"},
        {"session_id", QJsonValue::Null, Kind::valueNotFound, "session_id"},
        {"session_id", 7, Kind::typeMismatch, "session_id"},
        {"alias", 7, Kind::typeMismatch, "alias"},
        {"content_paths", QJsonValue::Undefined, Kind::keyNotFound, "content_paths"},
        {"content_paths", QJsonArray{QStringLiteral("/a.png"), 3}, Kind::typeMismatch, "content_paths[1]"},
        {"screenshot_count", QStringLiteral("3"), Kind::typeMismatch, "screenshot_count"},
        {"screenshot_count", 1.5, Kind::typeMismatch, "screenshot_count"},
        {"screenshot_count", 1e30, Kind::typeMismatch, "screenshot_count"},
        {"created_at", QStringLiteral("2025-03-01T14:05:09.250Z"), Kind::dataCorrupted, "created_at"},
        {"created_at", QStringLiteral("2025-03-01 14:05:09"), Kind::dataCorrupted, "created_at"},
        {"created_at", QStringLiteral("2025-03-01T14:05:09"), Kind::dataCorrupted, "created_at"},
        {"created_at", QStringLiteral("2025-03-01T14:05:09+0100"), Kind::dataCorrupted, "created_at"},
        {"created_at", QStringLiteral("2025-02-30T14:05:09Z"), Kind::dataCorrupted, "created_at"},
        {"created_at", QStringLiteral("2025-03-01T24:05:09Z"), Kind::dataCorrupted, "created_at"},
        {"created_at", 1740837909, Kind::typeMismatch, "created_at"},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        try {
            Session::fromJson(validSessionWith(key, c.value));
            // Reached only if nothing was thrown. The value is wrapped in an array because a
            // QJsonDocument holds an array or an object, not a bare value.
            ADD_FAILURE() << "accepted " << c.key << " = " << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_EQ(error.codingPath(), QString::fromUtf8(c.path)) << error.what();
        }
    }
    EXPECT_THROW(Session::fromJson(QJsonArray{validSession()}), DecodingError);
}

TEST(Session, WritesWhatItReads)
{
    const QJsonObject withAlias = validSessionWith(QStringLiteral("alias"), QStringLiteral("Work"));
    // The whole objects can be compared because the date in validSession is already in UTC.
    EXPECT_EQ(Session::fromJson(withAlias).toJson(), withAlias);
    EXPECT_EQ(Session::fromJson(validSession()).toJson(), validSession()); // no "alias" key at all

    const Session shifted =
        Session::fromJson(validSessionWith(QStringLiteral("created_at"), QStringLiteral("2025-03-01T15:05:09+01:00")));
    // The instant is kept but the offset is not, so a session read with +01:00 is written with
    // other text than it came with.
    EXPECT_EQ(shifted.toJson().value(QStringLiteral("created_at")), QStringLiteral("2025-03-01T14:05:09Z"));
}
