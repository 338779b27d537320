/*
 * Gives one shortcut as a stored binding and as a test on Qt key presses; change both together.
 */
#include "PasteShortcut.h"

namespace PasteShortcut {

namespace {
constexpr int kCarbonKeyV = 9;
}

const ShortcutName& name()
{
    static const ShortcutName name(QStringLiteral("pasteQueuedResult"));
    return name;
}

StoredShortcut binding()
{
    return StoredShortcut{kCarbonKeyV, CarbonModifier::option | CarbonModifier::shift};
}

bool matches(int key, Qt::KeyboardModifiers modifiers)
{
    // Further modifiers, such as Ctrl, do not prevent a match.
    return key == Qt::Key_V && modifiers.testFlag(Qt::AltModifier) && modifiers.testFlag(Qt::ShiftModifier);
}

} // namespace PasteShortcut
