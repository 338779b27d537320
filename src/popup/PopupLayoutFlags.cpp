/*
 * Reads the two section flags of one layout from the user defaults; the same side chooses both
 * keys, so the layouts never mix.
 */
#include "popup/PopupLayoutFlags.h"

#include "core/UserDefaults.h"

PopupLayoutFlags PopupLayoutFlags::load(const UserDefaults& defaults, bool snappedRight)
{
    // The values follow the order of the struct's fields, so reordering those would swap the
    // flags.
    return {defaults.boolValue(magicClipboardKey(snappedRight), snappedRight),
            defaults.boolValue(spellsKey(snappedRight), false)};
}

QString PopupLayoutFlags::magicClipboardKey(bool snappedRight)
{
    return snappedRight ? QStringLiteral("HintPopupShowMagicClipboardSnappedKey")
                        : QStringLiteral("HintPopupShowMagicClipboardUnsnappedKey");
}

QString PopupLayoutFlags::spellsKey(bool snappedRight)
{
    return snappedRight ? QStringLiteral("HintPopupShowSpellsSnappedKey")
                        : QStringLiteral("HintPopupShowSpellsUnsnappedKey");
}
