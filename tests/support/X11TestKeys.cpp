/*
 * Sends made-up key events through the XTEST extension and reads the keyboard's state and mapping
 * back from the X server. Pressing and releasing go by key name, while the clean-up works on the
 * keycodes the server reports as down, whoever pressed them. Each change ends with XSync, so the
 * server has handled it before the caller goes on and looks through another connection.
 */
#include "X11TestKeys.h"

#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

X11TestKeys::X11TestKeys()
    : m_display(XOpenDisplay(nullptr))
{
}

X11TestKeys::~X11TestKeys()
{
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

void X11TestKeys::hold(const QString& keyName)
{
    XTestFakeKeyEvent(m_display, keycode(keyName), True, CurrentTime);
    XSync(m_display, False);
}

void X11TestKeys::letGo(const QString& keyName)
{
    XTestFakeKeyEvent(m_display, keycode(keyName), False, CurrentTime);
    XSync(m_display, False);
}

// For "Control_L", "s" the events are Control down, s down, s up, Control up, so the modifier
// surrounds the key.
void X11TestKeys::tap(const QStringList& keyNames)
{
    for (const QString& key : keyNames) {
        hold(key);
    }
    for (auto key = keyNames.crbegin(); key != keyNames.crend(); ++key) {
        letGo(*key);
    }
}

void X11TestKeys::setCapsLock(bool on)
{
    // A lock key toggles, so it is pressed only when the state differs from the wanted one.
    if (capsLockIsOn() != on) {
        hold(QStringLiteral("Caps_Lock"));
        letGo(QStringLiteral("Caps_Lock"));
    }
}

bool X11TestKeys::capsLockIsOn()
{
    return (lockedModifiers() & LockMask) != 0;
}

void X11TestKeys::setNumLock(bool on)
{
    if (numLockIsOn() != on) {
        hold(QStringLiteral("Num_Lock"));
        letGo(QStringLiteral("Num_Lock"));
    }
}

bool X11TestKeys::numLockIsOn()
{
    // Caps Lock has a fixed modifier bit, but the one for Num Lock depends on the mapping and is
    // looked up.
    return (lockedModifiers() & XkbKeysymToModifiers(m_display, XK_Num_Lock)) != 0;
}

unsigned X11TestKeys::lockedModifiers()
{
    XkbStateRec state;
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    // Only locked modifiers count here; a Shift that is merely held does not show.
    return state.locked_mods;
}

QStringList X11TestKeys::keysDown()
{
    QStringList down;
    for (const unsigned char keycode : keycodesDown()) {
        const KeySym keysym = XkbKeycodeToKeysym(m_display, keycode, 0, 0);
        const char* name = XKeysymToString(keysym);
        down << QStringLiteral("%1 (%2)").arg(keycode).arg(QString::fromLatin1(name ? name : "?"));
    }
    return down;
}

QStringList X11TestKeys::letGoOfAll()
{
    // The names are taken before the release, after which the server would report nothing.
    const QStringList down = keysDown();
    for (const unsigned char keycode : keycodesDown()) {
        XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    }
    XSync(m_display, False);
    return down;
}

QList<unsigned char> X11TestKeys::keycodesDown()
{
    QList<unsigned char> down;
    if (!m_display) {
        return down;
    }
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    for (int keycode = 0; keycode < 256; ++keycode) {
        // The server gives one bit for each keycode: 38 is bit 6 of byte 4.
        if (keys[keycode / 8] & (1 << (keycode % 8))) {
            down.append(static_cast<unsigned char>(keycode));
        }
    }
    return down;
}

int X11TestKeys::keycodeOf(const QString& keysymName)
{
    const KeySym wanted = XStringToKeysym(keysymName.toLatin1().constData());
    // The map is fetched anew on each call, so a change made by setSymbol() shows.
    XkbDescPtr xkb = XkbGetMap(m_display, XkbAllClientInfoMask, XkbUseCoreKbd);
    int found = 0;
    // The search stops after the first key that matches, so the lowest keycode wins when several
    // carry the symbol.
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code && !found; ++keycode) {
        for (int group = 0; group < XkbKeyNumGroups(xkb, keycode); ++group) {
            for (int level = 0; level < XkbKeyGroupWidth(xkb, keycode, group); ++level) {
                if (XkbKeySymEntry(xkb, keycode, level, group) == wanted) {
                    found = keycode;
                }
            }
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return found;
}

QStringList X11TestKeys::mapping()
{
    XkbDescPtr xkb = XkbGetMap(m_display, XkbAllClientInfoMask, XkbUseCoreKbd);
    QStringList keys;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        QStringList symbols;
        for (int group = 0; group < XkbKeyNumGroups(xkb, keycode); ++group) {
            // The key type decides which modifiers select which level, so two keys with equal
            // symbols can still differ here.
            symbols << QStringLiteral("type %1:").arg(XkbKeyKeyTypeIndex(xkb, keycode, group));
            for (int level = 0; level < XkbKeyGroupWidth(xkb, keycode, group); ++level) {
                const char* name = XKeysymToString(XkbKeySymEntry(xkb, keycode, level, group));
                symbols << QString::fromLatin1(name ? name : "NoSymbol");
            }
        }
        keys << QString::number(keycode) + u' ' + symbols.join(u' ');
    }
    XkbFreeKeyboard(xkb, 0, True);
    return keys;
}

void X11TestKeys::setSymbol(int keycode, const QString& keysymName)
{
    // An empty name becomes NoSymbol, which leaves the key without a symbol.
    KeySym keysym = keysymName.isEmpty() ? NoSymbol : XStringToKeysym(keysymName.toLatin1().constData());
    XChangeKeyboardMapping(m_display, keycode, 1, &keysym, 1);
    XSync(m_display, False);
}

unsigned char X11TestKeys::keycode(const QString& keyName)
{
    // This finds the key but not the level: "A" gives the same key as "a", and the caller has to
    // hold Shift.
    return XKeysymToKeycode(m_display, XStringToKeysym(keyName.toLatin1().constData()));
}
