/*
 * Unpacks attribute values by their exact variant type, without converting. A null return from
 * element() can also mean that the value held a null element, whereas the other two tell absent
 * from empty.
 */
#include "AccessibleElement.h"

std::optional<QString> AccessibleElement::text(const AccessibleValue& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    return std::nullopt;
}

AccessibleElementPtr AccessibleElement::element(const AccessibleValue& value)
{
    if (const auto* element = std::get_if<AccessibleElementPtr>(&value)) {
        return *element;
    }
    return nullptr;
}

std::optional<QList<AccessibleElementPtr>> AccessibleElement::elements(const AccessibleValue& value)
{
    if (const auto* elements = std::get_if<QList<AccessibleElementPtr>>(&value)) {
        return *elements;
    }
    return std::nullopt;
}
