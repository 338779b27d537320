/*
 * Maps personas to their raw texts with a switch, and texts back by comparing them with those same
 * raw texts.
 */
#include "PersonaType.h"

QList<PersonaType> PersonaTypes::allCases()
{
    return {PersonaType::sales, PersonaType::businessOwner, PersonaType::other};
}

QString PersonaTypes::rawValue(PersonaType persona)
{
    switch (persona) {
    case PersonaType::sales:
        return QStringLiteral("Sales");
    case PersonaType::businessOwner:
        return QStringLiteral("Business Owner");
    case PersonaType::other:
        return QStringLiteral("Other");
    }
    return QString();
}

std::optional<PersonaType> PersonaTypes::fromRawValue(const QString& text)
{
    // Searches allCases(), so a persona left out of that list would have a raw text that never
    // reads back.
    for (const PersonaType persona : allCases()) {
        if (rawValue(persona) == text) {
            return persona;
        }
    }
    return std::nullopt;
}
