/*
 * Checks how a model, made of a provider and an identifier, is named, compared, hashed and looked
 * up. The shown name comes from a lookup within the provider, while equality goes by provider and
 * identifier, so two models can share a name and still differ. The list of known models leads from
 * a bare identifier back to its provider.
 */
#include "core/LLMModel.h"

#include <gtest/gtest.h>

TEST(LLMModel, ShowsNamesLookedUpWithinTheProvider)
{
    struct Case {
        LLMModel model;
        const char* expected;
    };
    // An identifier not found under its provider is shown raw in brackets after the provider's
    // name: "gpt-4o" under Gemini gives "Gemini (gpt-4o)". Case counts, and an empty identifier
    // leaves empty brackets.
    const Case cases[] = {
        {LLMModel::gemini(QStringLiteral("gemini-1.5-flash")), "Gemini 1.5 Flash"},
        {LLMModel::gemini(QStringLiteral("gemini-2.5-flash-preview-05-20")), "Gemini 2.5 Flash"},
        {LLMModel::gemini(QStringLiteral("gemini-2.5-flash-preview-04-17")), "Gemini 2.5 Flash"},
        {LLMModel::gemini(QStringLiteral("gemini-1.5-pro")), "Gemini 1.5 Pro"},
        {LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")), "Gemini 2.5 Pro"},
        {LLMModel::gemini(QStringLiteral("gpt-4o")), "Gemini (gpt-4o)"},
        {LLMModel::openai(QStringLiteral("gpt-4o-mini")), "GPT-4o Mini"},
        {LLMModel::openai(QStringLiteral("gpt-4o")), "GPT-4o"},
        {LLMModel::openai(QStringLiteral("gemini-1.5-flash")), "OpenAI (gemini-1.5-flash)"},
        {LLMModel::openai(QStringLiteral("GPT-4o")), "OpenAI (GPT-4o)"},
        {LLMModel::anthropic(QStringLiteral("claude-3-5-sonnet-latest")), "Claude 3.5 Sonnet"},
        {LLMModel::anthropic(QStringLiteral("claude-3-7-sonnet-latest")), "Claude 3.7 Sonnet"},
        {LLMModel::anthropic(QStringLiteral("claude-3-5-haiku-latest")), "Claude 3.5 Haiku"},
        {LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")), "Claude Sonnet 4"},
        {LLMModel::anthropic(QString()), "Anthropic ()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.model.displayName(), QString::fromUtf8(c.expected)) << c.model.identifier().toStdString();
    }
}

TEST(LLMModel, EqualOnlyWithTheSameProviderAndIdentifier)
{
    const LLMModel april = LLMModel::gemini(QStringLiteral("gemini-2.5-flash-preview-04-17"));
    const LLMModel may = LLMModel::gemini(QStringLiteral("gemini-2.5-flash-preview-05-20"));
    EXPECT_EQ(april.displayName(), may.displayName());
    EXPECT_NE(april, may);
    // Unequal keys may share a hash without breaking a QHash; this makes sure that the identifier
    // takes part in it.
    EXPECT_NE(qHash(april), qHash(may));

    EXPECT_NE(LLMModel::gemini(QStringLiteral("gpt-4o")), LLMModel::openai(QStringLiteral("gpt-4o")));
    // Only the provider differs here, so it has to take part in the hash too.
    EXPECT_NE(qHash(LLMModel::gemini(QStringLiteral("gpt-4o"))), qHash(LLMModel::openai(QStringLiteral("gpt-4o"))));
    EXPECT_EQ(LLMModel::openai(QStringLiteral("gpt-4o")), LLMModel::openai(QStringLiteral("gpt-4o")));
    // Equal models must hash alike, or a QHash could not find a stored one.
    EXPECT_EQ(qHash(LLMModel::openai(QStringLiteral("gpt-4o"))), qHash(LLMModel::openai(QStringLiteral("gpt-4o"))));
}

TEST(LLMModel, KnownModelsGiveTheProviderOfAStoredIdentifier)
{
    // Adding or removing a known model means changing this count.
    EXPECT_EQ(LLMModel::knownModels().size(), 13);
    EXPECT_EQ(LLMModel::knownModels().first(), LLMModel::gemini(QStringLiteral("gemini-1.5-flash")));
    EXPECT_EQ(LLMModel::knownModel(QStringLiteral("claude-sonnet-4-20250514")),
              LLMModel::anthropic(QStringLiteral("claude-sonnet-4-20250514")));
    EXPECT_EQ(LLMModel::knownModel(QStringLiteral("gpt-4o")), LLMModel::openai(QStringLiteral("gpt-4o")));
    EXPECT_EQ(LLMModel::knownModel(QStringLiteral("gemini-2.5-pro-preview-05-06")),
              LLMModel::gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")));
    // The lookup is exact: a shortened identifier, another case or a leading space gives nullopt,
    // not the nearest model.
    EXPECT_EQ(LLMModel::knownModel(QStringLiteral("gpt-4")), std::nullopt);
    EXPECT_EQ(LLMModel::knownModel(QStringLiteral("GPT-4o")), std::nullopt);
    EXPECT_EQ(LLMModel::knownModel(QStringLiteral(" gpt-4o")), std::nullopt);
}
