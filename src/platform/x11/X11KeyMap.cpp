#include "X11KeyMap.h"

#include "core/QuorbellePaths.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// The key actions come along because changing a key's type resizes them too.
constexpr unsigned kMapParts = XkbAllClientInfoMask | XkbKeyActionsMask;
constexpr int kLevelsPerSpareKey = 4;

// The character an application reads from `keysym` when Caps Lock applies to it.
char32_t characterOf(KeySym keysym, bool capsLockApplies)
{
    if (capsLockApplies) {
        KeySym lower = NoSymbol;
        KeySym upper = NoSymbol;
        XConvertCase(keysym, &lower, &upper);
        keysym = upper;
    }
    return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
}

KeySym keysymOf(char32_t codePoint)
{
    return xkb_utf32_to_keysym(codePoint);
}

// Writes the first group of a key in `xkb`: under key type `type` with `symbols` by level, or no
// group at all without a type.
bool writeKey(XkbDescPtr xkb, KeyCode keycode, int type, const QList<KeySym>& symbols,
              XkbMapChangesPtr changes = nullptr)
{
    if (type < 0) {
        int noTypes[XkbNumKbdGroups] = {};
        XkbChangeTypesOfKey(xkb, keycode, 0, XkbGroup1Mask, noTypes, changes);
        return true;
    }
    if (type >= xkb->map->num_types || XkbChangeTypesOfKey(xkb, keycode, 1, XkbGroup1Mask, &type, changes) != Success) {
        return false;
    }
    const int width = XkbKeyGroupWidth(xkb, keycode, 0);
    for (int level = 0; level < width; ++level) {
        XkbKeySymEntry(xkb, keycode, level, 0) = level < symbols.size() ? symbols[level] : NoSymbol;
    }
    return true;
}

// The symbols of every group and level of a key, the empty places left out.
QList<KeySym> symbolsOf(XkbDescPtr xkb, KeyCode keycode)
{
    QList<KeySym> symbols;
    for (int group = 0; group < XkbKeyNumGroups(xkb, keycode); ++group) {
        for (int level = 0; level < XkbKeyGroupWidth(xkb, keycode, group); ++level) {
            if (const KeySym keysym = XkbKeySymEntry(xkb, keycode, level, group); keysym != NoSymbol) {
                symbols.append(keysym);
            }
        }
    }
    return symbols;
}

// Qt compares two lists of numbers with memcmp, even an empty one that has no storage (a key left
// without symbols), which passes it a null pointer.
bool sameSymbols(const QList<KeySym>& one, const QList<KeySym>& other)
{
    return std::ranges::equal(one, other);
}

// Empties the keys that still hold what was lent on them, in one change made on a fresh copy of
// the mapping, so the keys between them keep what they have now and applications reload the
// mapping once. A key that holds something else now (a layout the user loaded since) keeps it.
void giveBack(Display* display, const X11LentKeyRecord::LentKeys& lent)
{
    XkbDescPtr xkb = XkbGetMap(display, kMapParts, XkbUseCoreKbd);
    if (!xkb) {
        return;
    }
    XkbMapChangesRec changes = {};
    int first = xkb->max_key_code;
    int last = xkb->min_key_code;
    for (auto key = lent.cbegin(); key != lent.cend(); ++key) {
        if (key.key() >= xkb->min_key_code && key.key() <= xkb->max_key_code &&
            sameSymbols(symbolsOf(xkb, key.key()), key.value())) {
            writeKey(xkb, key.key(), -1, {}, &changes);
            first = std::min<int>(first, key.key());
            last = std::max<int>(last, key.key());
        }
    }
    if (first <= last) {
        changes.changed |= XkbKeySymsMask;
        changes.first_key_sym = static_cast<KeyCode>(first);
        changes.num_key_syms = static_cast<unsigned char>(last - first + 1);
        XkbChangeMap(display, xkb, &changes);
        XSync(display, False);
    }
    XkbFreeKeyboard(xkb, 0, True);
}

// Tells the records of the key maps of one process apart.
std::atomic<int> keyMapsMade{0};

} // namespace

X11KeyMap::X11KeyMap(Display* display, std::chrono::milliseconds keepTime)
    : m_display(display)
    , m_keepTime(keepTime)
    , m_record(QuorbellePaths::runtime(), QString::fromLocal8Bit(DisplayString(display)), ::getpid(), keyMapsMade++)
{
    X11LentKeyRecord::giveBackWhatEndedRunsLeft(
        QuorbellePaths::runtime(), QString::fromLocal8Bit(DisplayString(display)),
        [this](const X11LentKeyRecord::LentKeys& lent) { giveBack(m_display, lent); });
}

X11KeyMap::~X11KeyMap()
{
    returnBorrowedKeys();
    if (m_xkb) {
        XkbFreeKeyboard(m_xkb, 0, True);
    }
}

bool X11KeyMap::refresh(const XkbStateRec& state)
{
    if (m_xkb) {
        XkbFreeKeyboard(m_xkb, 0, True);
    }
    m_xkb = XkbGetMap(m_display, kMapParts, XkbUseCoreKbd);
    if (!m_xkb) {
        return false;
    }
    m_lockedModifiers = state.locked_mods;
    m_group = state.group;
    m_onLayout.clear();
    const std::optional<KeyCode> level3Key = keycodeOf(XK_ISO_Level3_Shift);
    m_level3Modifier = level3Key && m_xkb->map->modmap ? m_xkb->map->modmap[*level3Key] : 0;

    // A layout switched by the user since the last run may have taken some of our spare keys.
    for (qsizetype i = m_spareKeys.size() - 1; i >= 0; --i) {
        const SpareKey& key = m_spareKeys[i];
        if (!sameSymbols(symbolsOf(m_xkb, key.keycode), key.levels)) {
            m_borrowed.removeOne(key.keycode);
            m_spareKeys.removeAt(i);
        }
    }
    if (m_spareKeys.isEmpty()) {
        findSpareKeys();
    }
    return true;
}

std::optional<KeyPlacement> X11KeyMap::placeCharacter(char32_t codePoint, std::span<const char32_t> upcoming)
{
    if (std::optional<KeyPlacement> placement = findOnLayout(codePoint)) {
        return placement;
    }
    if (keysymOf(codePoint) == NoSymbol) {
        return std::nullopt;
    }
    if (std::optional<KeyPlacement> placement = typeOnSpareKey(codePoint)) {
        return placement;
    }
    lendSpareKeys(codePoint, upcoming);
    return typeOnSpareKey(codePoint);
}

std::optional<X11KeyMap::Clock::duration> X11KeyMap::timeUntilSpareKeyIsFree() const
{
    if (m_spareKeys.isEmpty()) {
        return std::nullopt;
    }
    const Clock::time_point now = Clock::now();
    Clock::duration soonest = Clock::duration::max();
    for (const SpareKey& key : m_spareKeys) {
        const Clock::duration left = key.lastTyped ? *key.lastTyped + m_keepTime - now : Clock::duration::zero();
        soonest = std::min(soonest, std::max(left, Clock::duration::zero()));
    }
    return soonest;
}

std::optional<KeyCode> X11KeyMap::keycodeOf(KeySym keysym) const
{
    if (!m_xkb) {
        return std::nullopt;
    }
    std::optional<KeyCode> inOtherGroup;
    for (int keycode = m_xkb->min_key_code; keycode <= m_xkb->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(m_xkb, keycode);
        for (int group = 0; group < groups; ++group) {
            if (XkbKeySymEntry(m_xkb, keycode, 0, group) != keysym) {
                continue;
            }
            if (group == m_group) {
                return static_cast<KeyCode>(keycode);
            }
            if (!inOtherGroup) {
                inOtherGroup = static_cast<KeyCode>(keycode);
            }
        }
    }
    return inOtherGroup;
}

void X11KeyMap::returnBorrowedKeys()
{
    const X11LentKeyRecord::LentKeys lent = lentKeys();
    for (SpareKey& key : m_spareKeys) {
        key.levels.clear();
    }
    if (m_borrowed.isEmpty()) {
        return;
    }
    giveBack(m_display, lent);
    m_borrowed.clear();
    m_record.note({});
}

// Remembered for the run, misses included: most characters of a text come back many times.
std::optional<KeyPlacement> X11KeyMap::findOnLayout(char32_t codePoint)
{
    if (auto known = m_onLayout.constFind(codePoint); known != m_onLayout.constEnd()) {
        return *known;
    }
    std::optional<KeyPlacement> found;
    for (int keycode = m_xkb->min_key_code; keycode <= m_xkb->max_key_code && !found; ++keycode) {
        if (!isSpare(static_cast<KeyCode>(keycode))) {
            found = findOnKey(static_cast<KeyCode>(keycode), codePoint, m_lockedModifiers, false);
        }
    }
    m_onLayout.insert(codePoint, found);
    return found;
}

// Translates the key the way the application will: our Shift (and on spare keys the third-level
// shift) or none on top of the locked modifiers, in the active group, then Caps Lock's upper
// case where the key type leaves it to the application.
std::optional<KeyPlacement> X11KeyMap::findOnKey(KeyCode keycode, char32_t codePoint, unsigned lockedModifiers,
                                                 bool level3Allowed) const
{
    if (XkbKeyNumGroups(m_xkb, keycode) == 0) {
        return std::nullopt;
    }
    const bool level3 = level3Allowed && m_level3Modifier != 0;
    for (const KeyPlacement& pressed : {KeyPlacement{keycode, false, false}, KeyPlacement{keycode, true, false},
                                        KeyPlacement{keycode, false, true}, KeyPlacement{keycode, true, true}}) {
        if (pressed.withLevel3 && !level3) {
            break;
        }
        const unsigned modifiers =
            lockedModifiers | (pressed.withShift ? ShiftMask : 0) | (pressed.withLevel3 ? m_level3Modifier : 0);
        unsigned consumed = 0;
        KeySym keysym = NoSymbol;
        if (!XkbTranslateKeyCode(m_xkb, keycode, XkbBuildCoreState(modifiers, m_group), &consumed, &keysym)) {
            continue;
        }
        const bool capsLockApplies = (modifiers & LockMask) && !(consumed & LockMask);
        if (characterOf(keysym, capsLockApplies) == codePoint) {
            return pressed;
        }
    }
    return std::nullopt;
}

std::optional<KeyPlacement> X11KeyMap::typeOnSpareKey(char32_t codePoint)
{
    const qsizetype index = spareKeyHolding(keysymOf(codePoint));
    if (index < 0) {
        return std::nullopt;
    }
    const std::optional<KeyPlacement> placement =
        findOnKey(m_spareKeys[index].keycode, codePoint, m_lockedModifiers, true);
    if (placement) {
        m_spareKeys[index].lastTyped = Clock::now();
        m_spareKeys.move(index, m_spareKeys.size() - 1);
    }
    return placement;
}

qsizetype X11KeyMap::spareKeyHolding(KeySym keysym) const
{
    for (qsizetype i = 0; i < m_spareKeys.size(); ++i) {
        if (m_spareKeys[i].levels.contains(keysym)) {
            return i;
        }
    }
    return -1;
}

// Fills the free spare keys, least recently typed first, with `codePoint` and the characters of
// `upcoming` that no key holds yet, and sends them in one change. Keys holding characters that
// come soon stay as they are unless no other key is free.
void X11KeyMap::lendSpareKeys(char32_t codePoint, std::span<const char32_t> upcoming)
{
    QList<KeyCode> neededSoon;
    const QList<CaseGroup> characters = charactersToLend(codePoint, upcoming, neededSoon);
    const Clock::time_point now = Clock::now();
    QList<SpareKey*> freeKeys;
    for (SpareKey& key : m_spareKeys) {
        if (isFree(key, now) && !neededSoon.contains(key.keycode)) {
            freeKeys.append(&key);
        }
    }
    if (freeKeys.isEmpty()) {
        for (SpareKey& key : m_spareKeys) {
            if (isFree(key, now)) {
                freeKeys.append(&key);
            }
        }
    }

    int first = m_xkb->max_key_code;
    int last = m_xkb->min_key_code;
    QList<CaseGroup> waiting = characters;
    for (SpareKey* key : freeKeys) {
        if (waiting.isEmpty()) {
            break;
        }
        // The first waiting character, then any later ones that still fit beside it.
        QList<CaseGroup> onKey;
        for (qsizetype i = 0; i < waiting.size();) {
            if (putOnKey(*key, onKey + QList<CaseGroup>{waiting[i]})) {
                onKey.append(waiting.takeAt(i));
            } else if (onKey.isEmpty()) {
                waiting.removeAt(i); // no key type holds it; placeCharacter() reports it in its turn
            } else {
                ++i;
            }
        }
        if (onKey.isEmpty()) {
            continue;
        }
        putOnKey(*key, onKey);
        if (!m_borrowed.contains(key->keycode)) {
            m_borrowed.append(key->keycode);
        }
        first = std::min<int>(first, key->keycode);
        last = std::max<int>(last, key->keycode);
    }
    if (first > last) {
        return;
    }
    // Noted first: killed between the two, the process leaves a note of keys that do not hold
    // what it says, and a later start leaves them as they are.
    m_record.note(lentKeys());
    XkbMapChangesRec changes = {};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = static_cast<KeyCode>(first);
    changes.num_key_syms = static_cast<unsigned char>(last - first + 1);
    XkbChangeMap(m_display, m_xkb, &changes);
    m_lastChange = Clock::now();
}

// The characters to lend keys for, in the order they are typed, `codePoint` first. Spare keys
// that already hold one of them are collected in `neededSoon`.
QList<X11KeyMap::CaseGroup> X11KeyMap::charactersToLend(char32_t codePoint, std::span<const char32_t> upcoming,
                                                        QList<KeyCode>& neededSoon)
{
    QList<KeySym> keysyms{keysymOf(codePoint)};
    for (char32_t next : upcoming) {
        const KeySym keysym = keysymOf(next);
        if (keysym == NoSymbol || keysyms.contains(keysym) || findOnLayout(next)) {
            continue;
        }
        if (const qsizetype holder = spareKeyHolding(keysym); holder >= 0) {
            neededSoon.append(m_spareKeys[holder].keycode);
        } else {
            keysyms.append(keysym);
        }
    }
    // Caps Lock turns a small letter into its capital, which the key must then hold beside it; a
    // capital it leaves as it is, so one typed without its small letter takes one level alone.
    QList<CaseGroup> characters;
    for (const KeySym keysym : std::as_const(keysyms)) {
        KeySym lower = NoSymbol;
        KeySym upper = NoSymbol;
        XConvertCase(keysym, &lower, &upper);
        const bool cased = lower != upper && (keysym == lower || keysym == upper);
        const bool withOtherCase = cased && (keysym == lower || keysyms.contains(lower));
        const CaseGroup group = withOtherCase ? CaseGroup{lower, upper} : CaseGroup{keysym};
        if (!characters.contains(group)) {
            characters.append(group);
        }
    }
    return characters;
}

// A key typed with less than the keep time ago may still be read by a slow application.
bool X11KeyMap::isFree(const SpareKey& key, Clock::time_point now) const
{
    return !key.lastTyped || now - *key.lastTyped >= m_keepTime;
}

// Writes the characters onto the key in our copy of the mapping, cased ones first on the lower
// levels, with the first key type under which each of them can be typed whether Caps Lock is on
// or off. Without such a type the key keeps what it had and the answer is false.
bool X11KeyMap::putOnKey(SpareKey& key, const QList<CaseGroup>& groups)
{
    QList<KeySym> levels;
    for (bool cased : {true, false}) {
        for (const CaseGroup& group : groups) {
            if ((group.size() == 2) == cased) {
                levels += group;
            }
        }
    }
    if (levels.size() > kLevelsPerSpareKey) {
        return false;
    }
    // What the key holds now, to go back to: lent characters or nothing.
    const QList<KeySym> levelsBefore = key.levels;
    const int typeBefore = XkbKeyNumGroups(m_xkb, key.keycode) > 0 ? XkbKeyKeyTypeIndex(m_xkb, key.keycode, 0) : -1;
    QList<KeySym> symbolsBefore;
    for (int level = 0; typeBefore >= 0 && level < XkbKeyGroupWidth(m_xkb, key.keycode, 0); ++level) {
        symbolsBefore.append(XkbKeySymEntry(m_xkb, key.keycode, level, 0));
    }
    const unsigned pressable = ShiftMask | LockMask | m_level3Modifier;
    for (int type = 0; type < m_xkb->map->num_types; ++type) {
        const XkbKeyTypeRec& candidate = m_xkb->map->types[type];
        if (candidate.num_levels < levels.size() || (candidate.mods.mask & ~pressable) != 0) {
            continue;
        }
        key.levels = levels;
        if (writeKey(m_xkb, key.keycode, type, levels) && everyLevelTypable(key)) {
            return true;
        }
    }
    writeKey(m_xkb, key.keycode, typeBefore, symbolsBefore);
    key.levels = levelsBefore;
    return false;
}

// Caps Lock may change between runs while the key keeps its characters.
bool X11KeyMap::everyLevelTypable(const SpareKey& key) const
{
    for (unsigned locked : {m_lockedModifiers & ~unsigned(LockMask), m_lockedModifiers | LockMask}) {
        for (KeySym keysym : key.levels) {
            if (!findOnKey(key.keycode, xkb_keysym_to_utf32(keysym), locked, true)) {
                return false;
            }
        }
    }
    return true;
}

void X11KeyMap::findSpareKeys()
{
    for (int code = m_xkb->min_key_code; code <= m_xkb->max_key_code; ++code) {
        const auto keycode = static_cast<KeyCode>(code);
        const bool boundToModifier = m_xkb->map->modmap && m_xkb->map->modmap[keycode] != 0;
        if (mayLend(symbolsOf(m_xkb, keycode), boundToModifier)) {
            m_spareKeys.append(SpareKey{keycode});
        }
    }
}

// Only a key that does nothing when pressed: one without any symbol and not a modifier. A keycode
// with a symbol may be a key people press, whatever the keyboard's drawing says: the vendor
// symbols (volume, brightness, media, sleep, wireless, launch and mail keys) are those of keys
// that laptops and multimedia keyboards have without any keyboard model drawing them, and one of
// them lent would type a character when pressed while text is typed, or for good once the process
// is killed.
bool X11KeyMap::mayLend(const QList<KeySym>& symbols, bool boundToModifier)
{
    return !boundToModifier &&
           std::all_of(symbols.begin(), symbols.end(), [](KeySym keysym) { return keysym == NoSymbol; });
}

bool X11KeyMap::isSpare(KeyCode keycode) const
{
    return std::any_of(m_spareKeys.begin(), m_spareKeys.end(),
                       [keycode](const SpareKey& spare) { return spare.keycode == keycode; });
}

X11LentKeyRecord::LentKeys X11KeyMap::lentKeys() const
{
    X11LentKeyRecord::LentKeys lent;
    for (const SpareKey& key : m_spareKeys) {
        if (m_borrowed.contains(key.keycode)) {
            lent.insert(key.keycode, key.levels);
        }
    }
    return lent;
}
