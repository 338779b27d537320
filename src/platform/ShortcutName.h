#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// The name under which a global shortcut is stored and its handlers are installed. The eight
// the shell drives are constants here; other features may name their own.
class ShortcutName {
public:
    ShortcutName() = default;
    explicit ShortcutName(QString rawValue)
        : m_rawValue(std::move(rawValue))
    {
    }

    const QString& rawValue() const { return m_rawValue; }

    static const ShortcutName& magicCopy();
    static const ShortcutName& enrichedPaste();
    static const ShortcutName& showChat();
    static const ShortcutName& magicCopyScrolling();
    static const ShortcutName& castSpell();
    static const ShortcutName& createSession();
    static const ShortcutName& writeMode();
    static const ShortcutName& agentMode();

    friend bool operator==(const ShortcutName& a, const ShortcutName& b) { return a.m_rawValue == b.m_rawValue; }
    friend size_t qHash(const ShortcutName& name, size_t seed = 0) { return qHash(name.m_rawValue, seed); }

private:
    QString m_rawValue;
};

Q_DECLARE_METATYPE(ShortcutName)
