/*
 * Converts a stored key combination to and from JSON, to and from Qt's modifier flags, and into
 * the text users read. One modifier table drives the flag conversions and the text, while key
 * names and the function key test come from ShortcutKeyTable. Parsing checks only the form of the
 * two numbers; whether the key is known or the combination can be grabbed is decided later, by the
 * methods that need it.
 */
#include "StoredShortcut.h"

#include "ShortcutKeyTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <array>
#include <cmath>

namespace {

// Ties one stored modifier bit to its Qt flag and its label. The order of the table's rows is the
// order of the labels in displayText().
struct ModifierName {
    int carbon;
    Qt::KeyboardModifier qt;
    const char* name;
};

// In the order users read them.
constexpr std::array kModifiers = {
    ModifierName{CarbonModifier::command, Qt::ControlModifier, "Ctrl"},
    ModifierName{CarbonModifier::option, Qt::AltModifier, "Alt"},
    ModifierName{CarbonModifier::shift, Qt::ShiftModifier, "Shift"},
    ModifierName{CarbonModifier::control, Qt::MetaModifier, "Super"},
};

// Shift is left out because Shift with a letter is ordinary typing.
constexpr int kGrabModifiers = CarbonModifier::command | CarbonModifier::option | CarbonModifier::control;

std::optional<int> wholeNumber(const QJsonValue& value)
{
    // A missing member arrives here as an undefined value and a quoted number as a string; both
    // are refused.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 2048 passes; 8.5 and -1 do not.
    if (number < 0 || number > 0x7fffffff || std::floor(number) != number) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

} // namespace

QByteArray StoredShortcut::toJson() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("carbonKeyCode"), carbonKeyCode},
                                     {QStringLiteral("carbonModifiers"), carbonModifiers}})
        .toJson(QJsonDocument::Compact);
}

std::optional<StoredShortcut> StoredShortcut::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const auto keyCode = wholeNumber(object.value(QStringLiteral("carbonKeyCode")));
    const auto modifiers = wholeNumber(object.value(QStringLiteral("carbonModifiers")));
    if (!keyCode || !modifiers) {
        return std::nullopt;
    }
    return StoredShortcut{*keyCode, *modifiers};
}

Qt::KeyboardModifiers StoredShortcut::modifiers() const
{
    Qt::KeyboardModifiers result;
    for (const ModifierName& modifier : kModifiers) {
        // Bits outside the table are skipped, so a mask taken through modifiers() and back through
        // carbonMask() loses them.
        if (carbonModifiers & modifier.carbon) {
            result |= modifier.qt;
        }
    }
    return result;
}

int StoredShortcut::carbonMask(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    for (const ModifierName& modifier : kModifiers) {
        if (modifiers & modifier.qt) {
            mask |= modifier.carbon;
        }
    }
    return mask;
}

bool StoredShortcut::isGrabbable() const
{
    const auto key = ShortcutKeyTable::byCarbonKeyCode(carbonKeyCode);
    // F5 alone or with Shift passes through the second test. A key code the table lacks passes
    // only with Ctrl, Alt or Super.
    return (carbonModifiers & kGrabModifiers) != 0 || (key && key->isFunctionKey);
}

QString StoredShortcut::displayText() const
{
    QStringList parts;
    for (const ModifierName& modifier : kModifiers) {
        if (carbonModifiers & modifier.carbon) {
            parts << QString::fromLatin1(modifier.name);
        }
    }
    // Mask 2560 is 0x800 + 0x200, so the parts so far are Alt and Shift; with key code 200 the
    // text becomes "Alt+Shift+Key 200".
    const auto key = ShortcutKeyTable::byCarbonKeyCode(carbonKeyCode);
    parts << (key ? QString::fromLatin1(key->displayName) : QStringLiteral("Key %1").arg(carbonKeyCode));
    return parts.join(QLatin1Char('+'));
}
