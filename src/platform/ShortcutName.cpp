/*
 * Defines the name constants through one macro, so that each constant's stored text is spelled
 * exactly like its accessor.
 */
#include "ShortcutName.h"

// The accessor's identifier becomes the raw value: magicCopy() holds "magicCopy". Renaming an
// accessor therefore changes the key its binding is stored under, and bindings saved before are no
// longer found.
#define QUORBELLE_SHORTCUT_NAME(member)                                                                                \
    const ShortcutName& ShortcutName::member()                                                                         \
    {                                                                                                                  \
        static const ShortcutName name(QStringLiteral(#member));                                                       \
        return name;                                                                                                   \
    }

QUORBELLE_SHORTCUT_NAME(magicCopy)
QUORBELLE_SHORTCUT_NAME(enrichedPaste)
QUORBELLE_SHORTCUT_NAME(showChat)
QUORBELLE_SHORTCUT_NAME(magicCopyScrolling)
QUORBELLE_SHORTCUT_NAME(castSpell)
QUORBELLE_SHORTCUT_NAME(createSession)
QUORBELLE_SHORTCUT_NAME(writeMode)
QUORBELLE_SHORTCUT_NAME(agentMode)
