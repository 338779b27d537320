#pragma once

#include <QList>
#include <QString>
#include <optional>

// The persona a user picks at sign-up. Its raw text is what is stored and sent.
enum class PersonaType { sales, businessOwner, other };

namespace PersonaTypes {

// Every persona, in the order the sign-up offers them.
QList<PersonaType> allCases();

// "Sales", "Business Owner" or "Other".
QString rawValue(PersonaType persona);

// Exactly one of the raw texts (case included); none for anything else.
std::optional<PersonaType> fromRawValue(const QString& text);

} // namespace PersonaTypes
