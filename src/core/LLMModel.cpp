/*
 * Gives a model its provider name and display name, and finds a model again from an identifier
 * alone. displayName() searches a small table for its own provider and builds a fallback text when
 * no row matches. knownModel() scans the fixed list of knownModels() in order and copies out the
 * first hit, so that list, not the name tables, decides which identifiers are found.
 */
#include "LLMModel.h"

#include <utility>

namespace {

using NameTable = std::initializer_list<std::pair<const char*, const char*>>;

// Compares the whole identifier, case included, so a new dated variant needs its own row. An
// unmatched "my-model" with the prefix "OpenAI" gives "OpenAI (my-model)".
QString lookUp(const NameTable& names, const QString& identifier, const char* fallbackPrefix)
{
    for (const auto& [id, name] : names) {
        if (identifier == QLatin1String(id)) {
            return QString::fromUtf8(name);
        }
    }
    return QString::fromUtf8(fallbackPrefix) + QStringLiteral(" (") + identifier + QLatin1Char(')');
}

} // namespace

QString LLMModel::providerName() const
{
    switch (m_provider) {
    case Provider::gemini:
        return QStringLiteral("gemini");
    case Provider::openai:
        return QStringLiteral("openai");
    case Provider::anthropic:
        return QStringLiteral("anthropic");
    }
    // Reached only when the provider holds a value outside the enumerators; without a default
    // case, compilers can warn about an enumerator left out.
    return QString();
}

// Two Gemini identifiers share the name "Gemini 2.5 Flash", so a display name cannot be turned
// back into one identifier.
QString LLMModel::displayName() const
{
    switch (m_provider) {
    case Provider::gemini:
        return lookUp({{"gemini-1.5-flash", "Gemini 1.5 Flash"},
                       {"gemini-2.5-flash-preview-05-20", "Gemini 2.5 Flash"},
                       {"gemini-1.5-pro", "Gemini 1.5 Pro"},
                       {"gemini-2.5-pro-preview-05-06", "Gemini 2.5 Pro"},
                       {"gemini-2.5-flash-preview-04-17", "Gemini 2.5 Flash"}},
                      m_identifier, "Gemini");
    case Provider::openai:
        return lookUp({{"gpt-4o-mini", "GPT-4o Mini"}, {"gpt-4o", "GPT-4o"}}, m_identifier, "OpenAI");
    case Provider::anthropic:
        return lookUp({{"claude-3-5-sonnet-latest", "Claude 3.5 Sonnet"},
                       {"claude-3-7-sonnet-latest", "Claude 3.7 Sonnet"},
                       {"claude-3-5-haiku-latest", "Claude 3.5 Haiku"},
                       {"claude-sonnet-4-20250514", "Claude Sonnet 4"}},
                      m_identifier, "Anthropic");
    }
    return m_identifier;
}

// Built on the first call and kept for the rest of the run, so callers may hold on to the
// reference.
const QList<LLMModel>& LLMModel::knownModels()
{
    // Two entries repeat earlier ones; the first match wins, so they never change a lookup.
    static const QList<LLMModel> models{
        gemini(QStringLiteral("gemini-1.5-flash")),
        gemini(QStringLiteral("gemini-2.5-flash-preview-04-17")),
        gemini(QStringLiteral("gemini-1.5-pro")),
        gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")),
        openai(QStringLiteral("gpt-4o-mini")),
        openai(QStringLiteral("gpt-4o")),
        anthropic(QStringLiteral("claude-3-5-sonnet-latest")),
        anthropic(QStringLiteral("claude-sonnet-4-20250514")),
        anthropic(QStringLiteral("claude-sonnet-4-20250514")),
        anthropic(QStringLiteral("claude-3-7-sonnet-latest")),
        gemini(QStringLiteral("gemini-2.5-flash-preview-05-20")),
        anthropic(QStringLiteral("claude-3-5-haiku-latest")),
        gemini(QStringLiteral("gemini-2.5-pro-preview-05-06")),
    };
    return models;
}

std::optional<LLMModel> LLMModel::knownModel(const QString& identifier)
{
    for (const LLMModel& model : knownModels()) {
        if (model.m_identifier == identifier) {
            return model;
        }
    }
    return std::nullopt;
}
