/*
 * Binds the global hotkeys to ShortcutActions and turns stored bindings into key equivalents for
 * the menu. registerGlobalShortcuts() clears the old handlers, fills in missing bindings from
 * launchDefaults() and then attaches handlers for the features that are available. Most shortcuts
 * act on key release, but enriched paste and spell casting report both press and release to a
 * long-press object, which tells a tap from a hold. The hotkeys, actions, toasts and logger are
 * held by reference and must outlive this object.
 */
#include "GlobalShortcuts.h"

#include "ShortcutActions.h"
#include "core/Logger.h"
#include "core/ToastPresenter.h"
#include "platform/GlobalHotkeys.h"
#include "platform/ShortcutKeyTable.h"
#include "platform/ShortcutText.h"

#include <QPointer>

namespace {

StoredShortcut alt(int keyCode)
{
    return {keyCode, CarbonModifier::option};
}

} // namespace

// This list serves two purposes: it supplies the default bindings, and its names are the ones
// whose handlers are cleared on registration. A shortcut added to registerGlobalShortcuts()
// therefore needs an entry here as well.
const QList<std::pair<ShortcutName, StoredShortcut>>& GlobalShortcuts::launchDefaults()
{
    static const QList<std::pair<ShortcutName, StoredShortcut>> defaults = {
        {ShortcutName::magicCopy(), alt(8)},
        {ShortcutName::enrichedPaste(), alt(9)},
        {ShortcutName::showChat(), alt(37)},
        {ShortcutName::magicCopyScrolling(), {8, CarbonModifier::option | CarbonModifier::shift}},
        {ShortcutName::castSpell(), alt(1)},
        {ShortcutName::createSession(), alt(45)},
        {ShortcutName::writeMode(), alt(13)},
        {ShortcutName::agentMode(), alt(34)},
    };
    return defaults;
}

GlobalShortcuts::GlobalShortcuts(GlobalHotkeys& hotkeys, ShortcutActions& actions, ToastPresenter& toasts,
                                 Logger& logger, std::function<std::unique_ptr<LongPressTimer>()> makeTimer)
    : m_hotkeys(hotkeys)
    , m_actions(actions)
    , m_toasts(toasts)
    , m_logger(logger)
    , m_enrichedPasteLongPress(
          longPressThreshold, [this] { m_actions.enrichedPaste(); }, [this] { holdEnrichedPaste(); }, makeTimer(),
          [this] { m_hotkeys.deliverPendingKeys(); })
    , m_spellLongPress(
          longPressThreshold, [this] { m_actions.castSpell(); }, [this] { m_actions.features().openSpellEditor(); },
          makeTimer(), [this] { m_hotkeys.deliverPendingKeys(); })
{
}

void GlobalShortcuts::holdEnrichedPaste()
{
    // Without the popup a held key is only a slow press.
    if (!m_actions.features().canShowHintPopup()) {
        m_actions.enrichedPaste();
        return;
    }
    // The hint reads the current writeMode binding, so it names the right keys even after the user
    // has changed them.
    m_toasts.show(QStringLiteral("You should use %1 instead! Don't have to hold it down.")
                      .arg(ShortcutTexts::inSentence(m_hotkeys.keysText(ShortcutName::writeMode()))),
                  ToastKind::info, 5);
    // No mode is passed here, unlike the direct shortcuts, which name theirs.
    m_actions.showHintPopup(std::nullopt);
}

void GlobalShortcuts::registerGlobalShortcuts()
{
    // Only the shell's own names: other features' shortcuts (the result queue's) stay.
    for (const auto& [name, binding] : launchDefaults()) {
        // Clearing comes first so that registering a second time replaces the handlers instead of
        // adding to them. It also drops handlers of features that are no longer available.
        m_hotkeys.removeHandlers(name);
    }
    for (const auto& [name, binding] : launchDefaults()) {
        // A default is written only where no shortcut is set, so a binding chosen by the user
        // survives each launch.
        if (!m_hotkeys.shortcut(name)) {
            m_hotkeys.setShortcut(name, binding);
        }
    }

    // A handler only acts while this object lives.
    const QPointer<GlobalShortcuts> self(this);
    // Bodies receive the object as an argument and capture nothing themselves, so the test on the
    // guarded pointer covers every use of it.
    auto whileAlive = [self](auto body) {
        return [self, body] {
            if (self) {
                body(*self);
            }
        };
    };
    // The same for a handler told when the key went down or up.
    auto whileAliveAt = [self](auto body) {
        return GlobalHotkeys::TimedHandler([self, body](std::optional<KeyEventTime> at) {
            if (self) {
                body(*self, at);
            }
        });
    };
    // Capabilities are checked once, at registration. A feature that becomes available later has
    // no handler until this method runs again.
    const ShortcutFeatures& features = m_actions.features();
    if (features.canMagicCopy()) {
        m_hotkeys.onKeyUp(ShortcutName::magicCopy(), whileAlive([](GlobalShortcuts& s) { s.m_actions.magicCopy(); }));
    }
    if (features.canPaste()) {
        m_hotkeys.onKeyDown(ShortcutName::enrichedPaste(),
                            whileAliveAt([](GlobalShortcuts& s, std::optional<KeyEventTime> at) {
                                // Preparation starts on every press, before it is known whether
                                // this will be a tap or a hold; the paste or popup follows from
                                // the long press.
                                s.m_actions.prepareEnrichedPaste();
                                s.m_enrichedPasteLongPress.keyDown(at);
                            }));
        // The press and release handlers belong together: without the release, the long press
        // could not tell that the key was let go early.
        m_hotkeys.onKeyUp(ShortcutName::enrichedPaste(),
                          whileAliveAt([](GlobalShortcuts& s, std::optional<KeyEventTime> at) {
                              s.m_enrichedPasteLongPress.keyUp(at);
                          }));
    }
    if (features.canShowHintPopup()) {
        m_hotkeys.onKeyUp(ShortcutName::showChat(), whileAlive([](GlobalShortcuts& s) {
                              QLOG(s.m_logger, LogLevel::debug, "registerGlobalShortcuts()",
                                   QStringLiteral("showChat shortcut triggered, now opening Hint Popup in Ask mode."));
                              s.m_actions.showHintPopup(QStringLiteral("Ask"));
                          }));
    }
    if (features.canScrollingMagicCopy()) {
        m_hotkeys.onKeyUp(ShortcutName::magicCopyScrolling(),
                          whileAlive([](GlobalShortcuts& s) { s.m_actions.magicCopyScrolling(); }));
    }
    // Registered without a capability check, just as the flushCurrentSession menu action is.
    m_hotkeys.onKeyUp(ShortcutName::createSession(),
                      whileAlive([](GlobalShortcuts& s) { s.m_actions.flushCurrentSession(); }));
    if (features.canShowHintPopup()) {
        m_hotkeys.onKeyUp(ShortcutName::writeMode(),
                          whileAlive([](GlobalShortcuts& s) { s.m_actions.showHintPopup(QStringLiteral("Write")); }));
        m_hotkeys.onKeyUp(ShortcutName::agentMode(),
                          whileAlive([](GlobalShortcuts& s) { s.m_actions.showHintPopup(QStringLiteral("Agent")); }));
    }
    if (features.canCastSpell()) {
        m_hotkeys.onKeyDown(
            ShortcutName::castSpell(),
            whileAliveAt([](GlobalShortcuts& s, std::optional<KeyEventTime> at) { s.m_spellLongPress.keyDown(at); }));
        m_hotkeys.onKeyUp(
            ShortcutName::castSpell(),
            whileAliveAt([](GlobalShortcuts& s, std::optional<KeyEventTime> at) { s.m_spellLongPress.keyUp(at); }));
    }
}

bool GlobalShortcuts::isOptionShortcutInUse(const GlobalHotkeys& hotkeys, int key)
{
    // "createSession" and "writeMode" are left out on purpose: their defaults are the ones restored.
    for (const ShortcutName& name :
         {ShortcutName::magicCopy(), ShortcutName::enrichedPaste(), ShortcutName::showChat(),
          ShortcutName::magicCopyScrolling(), ShortcutName::castSpell(), ShortcutName::agentMode()}) {
        const std::optional<StoredShortcut> binding = hotkeys.shortcut(name);
        // The modifiers must be exactly Option. With the defaults, key 8 is in use because of
        // magicCopy, while magicCopyScrolling on the same key does not count since it adds Shift.
        // A name with no binding is passed over.
        if (binding && binding->carbonKeyCode == key && binding->carbonModifiers == CarbonModifier::option) {
            return true;
        }
    }
    return false;
}

QString GlobalShortcuts::keyEquivalentString(std::optional<int> key)
{
    const auto entry = key ? ShortcutKeyTable::byCarbonKeyCode(*key) : std::nullopt;
    // Only keys whose symbol is a lowercase letter have an equivalent. A missing key, one unknown
    // to the table, or a digit or arrow gives an empty string.
    if (!entry || entry->keysym < 'a' || entry->keysym > 'z') {
        return {};
    }
    return QString(QChar(char16_t(entry->keysym)));
}

QKeySequence GlobalShortcuts::keyEquivalent(const GlobalHotkeys& hotkeys, const ShortcutName& name)
{
    const std::optional<StoredShortcut> binding = hotkeys.shortcut(name);
    const QString letter = keyEquivalentString(binding ? std::optional(binding->carbonKeyCode) : std::nullopt);
    // An empty letter also covers the case of no binding, so binding can be dereferenced below.
    if (letter.isEmpty()) {
        return {};
    }
    // Qt's letter keys run in alphabetical order from Key_A, so the offset from 'a' finds the key:
    // 'c' is 2 places on and gives Key_C. The binding's own modifiers are then added.
    return QKeySequence(binding->modifiers() | Qt::Key(Qt::Key_A + (letter[0].unicode() - u'a')));
}
