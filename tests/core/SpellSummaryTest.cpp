/*
 * Checks how SpellSummary turns JSON into values and back: single entries through fromJson and
 * toJson, arrays through listFromJson. Decoding is strict, so a missing key, a wrong type or a
 * wrong outer shape throws DecodingError instead of being skipped or defaulted.
 */
#include "core/SpellSummary.h"
#include "core/DecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonValue parse(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    // Text that does not parse gives a null document, which ends up here as an object without
    // keys.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

TEST(SpellSummary, ReadsEachEntryWithAFreshIdAndIgnoresOtherKeys)
{
    const QJsonValue json = parse(R"({"id": "abc", "name": "Polite", "is_active": true,
        "updated_at": "2025-03-01T14:05:09Z", "content": "Be polite", "targets": ["mail"]})");
    const SpellSummary first = SpellSummary::fromJson(json);
    const SpellSummary second = SpellSummary::fromJson(json);
    EXPECT_EQ(first.name, QStringLiteral("Polite"));
    EXPECT_TRUE(first.isActive);
    EXPECT_EQ(first.updatedAt, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::UTC));
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.name, second.name);
    EXPECT_EQ(first.updatedAt, second.updatedAt);

    // Only three keys are written back: the id made on reading is not among them, nor are the
    // ignored keys.
    EXPECT_EQ(first.toJson(), parse(R"({"name": "Polite", "is_active": true, "updated_at": "2025-03-01T14:05:09Z"})"));
}

TEST(SpellSummary, OneBadEntryFailsTheWholeList)
{
    const QJsonValue list = parse(R"([{"name": "A", "is_active": false, "updated_at": "2025-03-01T14:05:09Z"},
                                      {"name": "B", "updated_at": "2025-03-01T14:05:09Z"}])");
    try {
        SpellSummary::listFromJson(list);
        ADD_FAILURE() << "a list with an entry without is_active was accepted";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        // The path counts entries from 0, so the second entry is [1].
        EXPECT_EQ(error.codingPath(), QStringLiteral("[1].is_active"));
    }
    // The number 1 is not taken for true.
    EXPECT_THROW(
        SpellSummary::listFromJson(parse(R"([{"name": "A", "is_active": 1, "updated_at": "2025-03-01T14:05:09Z"}])")),
        DecodingError);
    EXPECT_THROW(SpellSummary::listFromJson(parse(R"({"spells": []})")), DecodingError);
    EXPECT_EQ(SpellSummary::listFromJson(QJsonArray()).size(), 0);
}
