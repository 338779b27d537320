#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A model choice: the provider and the provider's model identifier. The backend does the model
// work; the client only names the model it should use.
class LLMModel {
public:
    enum class Provider { gemini, openai, anthropic };

    static LLMModel gemini(const QString& identifier) { return LLMModel(Provider::gemini, identifier); }
    static LLMModel openai(const QString& identifier) { return LLMModel(Provider::openai, identifier); }
    static LLMModel anthropic(const QString& identifier) { return LLMModel(Provider::anthropic, identifier); }

    Provider provider() const { return m_provider; }
    QString identifier() const { return m_identifier; }
    // "gemini", "openai" or "anthropic".
    QString providerName() const;
    // The name the user sees, looked up within the provider only.
    QString displayName() const;

    // The accepted choices, in the order stored identifiers are matched against.
    static const QList<LLMModel>& knownModels();
    // The first known model with this identifier; the identifier alone decides.
    static std::optional<LLMModel> knownModel(const QString& identifier);

    friend bool operator==(const LLMModel&, const LLMModel&) = default;

private:
    LLMModel(Provider provider, const QString& identifier)
        : m_provider(provider)
        , m_identifier(identifier)
    {
    }

    Provider m_provider;
    QString m_identifier;
};

inline size_t qHash(const LLMModel& model, size_t seed = 0)
{
    return qHashMulti(seed, model.providerName(), model.identifier());
}

template <> struct std::hash<LLMModel> {
    size_t operator()(const LLMModel& model) const { return qHash(model); }
};
