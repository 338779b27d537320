#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the shortcut bodies ask of other features. A shell given an empty member (tests build one
// without a feature) does not offer the shortcuts that need it: no handler, no menu row.
struct ShortcutFeatures {
    // The usage tracker's count of an action ("magic_copy", "magic_paste", ...). While it is
    // empty, usage is not recorded.
    std::function<void(const QString& action)> recordAction;

    // Makes the memory of the front window's capture ready, and starts reading the user's clipboard,
    // while the paste's shortcut is held.
    std::function<void()> prepareCapture;

    // A magic copy of the front window (or of the whole screen region the user scrolls through),
    // with no window record of the caller's.
    std::function<QCoro::Task<>(bool activeWindowOnly, bool scrolling)> magicCopy;
    // Whether that magic copy can follow a scrolled region (the scrolling capture exists).
    bool canScroll = false;

    // One whole enriched paste into the front application; reports its own failures.
    std::function<QCoro::Task<>(std::optional<QString> hintJson, QString mode, std::optional<QString> selectedText,
                                std::optional<QStringList> selectedContextPaths)>
        performEnrichedPaste;

    // The hint JSON of a spell cast; none when it cannot be made (logged by the maker).
    std::function<std::optional<QString>(std::optional<QString> hint, std::optional<QString> stickyHint)>
        createHintJson;

    // The hint popup, made on first use: switched to the mode when there is one, then shown with a
    // fresh chat.
    std::function<QCoro::Task<>(std::optional<QString> mode)> showHintPopup;
    // The context files of the current session, handed to the popup.
    std::function<void(const QStringList& paths)> updateCurrentSessionContextPaths;

    // The web spell editor, through the spellbook page hand-off.
    std::function<void()> openSpellEditor;

    bool canMagicCopy() const { return bool(magicCopy); }
    bool canScrollingMagicCopy() const { return canMagicCopy() && canScroll; }
    bool canPaste() const { return bool(performEnrichedPaste); }
    bool canShowHintPopup() const { return showHintPopup && updateCurrentSessionContextPaths; }
    bool canCastSpell() const { return canPaste() && createHintJson && openSpellEditor; }
};
