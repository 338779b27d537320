#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct _XDisplay;

// Plays the user's own keyboard on the test display, through a connection of its own: holds and
// lets go of keys, switches Caps Lock and Num Lock, and tells whether any key is down.
class X11TestKeys {
public:
    X11TestKeys();
    ~X11TestKeys();
    X11TestKeys(const X11TestKeys&) = delete;
    X11TestKeys& operator=(const X11TestKeys&) = delete;

    // Keys by their X name: "Alt_L", "Shift_L", "Caps_Lock", "v".
    void hold(const QString& keyName);
    void letGo(const QString& keyName);
    // A chord ("Control_L", "s") or a single key: held in order, let go of in reverse.
    void tap(const QStringList& keyNames);
    void setCapsLock(bool on);
    bool capsLockIsOn();
    void setNumLock(bool on);
    bool numLockIsOn();

    // The names of the keys that are down on the server now (empty when none).
    QStringList keysDown();
    // Lets go of every key that is down on the server; the names of those that were.
    QStringList letGoOfAll();
    // The key that carries the named keysym in the server's current mapping; 0 when none does.
    int keycodeOf(const QString& keysymName);
    // Every key's symbols in the server's current mapping, by group and level, one key a line.
    QStringList mapping();
    // Gives the key one symbol, as another program changing the mapping would; none empties it.
    void setSymbol(int keycode, const QString& keysymName);

private:
    // The modifier bit the lock sets while on.
    unsigned lockedModifiers();
    QList<unsigned char> keycodesDown();
    unsigned char keycode(const QString& keyName);

    _XDisplay* m_display;
};
