/*
 * Works out which keycodes have a physical key by matching two descriptions from the X server. The
 * geometry lists drawn keys by name, while the names table gives each keycode its name. Aliases
 * are resolved first so that both sides use the same spelling, then the keycode range is walked
 * and the matches are kept.
 */
#include "X11KeyboardGeometry.h"

#include <QByteArray>
#include <QHash>

#include <X11/XKBlib.h>
#include <X11/extensions/XKBgeom.h>

namespace {

// A name that fills all four bytes has no terminating zero, so the length is bounded: "ESC" gives
// 3 bytes, "AE01" gives 4.
QByteArray keyName(const char (&name)[XkbKeyNameLength])
{
    return QByteArray(name, int(qstrnlen(name, XkbKeyNameLength)));
}

} // namespace

std::optional<QSet<KeyCode>> keysOnTheKeyboard(Display* display)
{
    // No map parts: only the keycode range, for the names and the geometry to fill in.
    XkbDescPtr xkb = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!xkb) {
        return std::nullopt;
    }
    std::optional<QSet<KeyCode>> present;
    if (XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, xkb) == Success &&
        XkbGetGeometry(display, xkb) == Success && xkb->geom && xkb->names && xkb->names->keys) {
        // The geometry may name a key by an alias of the name the keycodes give it.
        QHash<QByteArray, QByteArray> realNames;
        for (int i = 0; i < xkb->names->num_key_aliases; ++i) {
            realNames.insert(keyName(xkb->names->key_aliases[i].alias), keyName(xkb->names->key_aliases[i].real));
        }
        for (int i = 0; i < xkb->geom->num_key_aliases; ++i) {
            // Inserted second, so the geometry's own alias wins where both tables define the same
            // one.
            realNames.insert(keyName(xkb->geom->key_aliases[i].alias), keyName(xkb->geom->key_aliases[i].real));
        }
        QSet<QByteArray> drawn;
        for (int s = 0; s < xkb->geom->num_sections; ++s) {
            const XkbSectionRec& section = xkb->geom->sections[s];
            for (int r = 0; r < section.num_rows; ++r) {
                const XkbRowRec& row = section.rows[r];
                for (int k = 0; k < row.num_keys; ++k) {
                    const QByteArray name = keyName(row.keys[k].name.name);
                    drawn.insert(realNames.value(name, name));
                }
            }
        }
        present.emplace();
        // Counts in an int: an 8-bit KeyCode would wrap from 255 to 0 and never end the loop.
        for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
            if (drawn.contains(keyName(xkb->names->keys[keycode].name))) {
                present->insert(static_cast<KeyCode>(keycode));
            }
        }
        // No match at all is reported as unknown, not as a keyboard without keys.
        if (present->isEmpty()) {
            present.reset();
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return present;
}
