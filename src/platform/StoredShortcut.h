#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>
#include <optional>

// The modifier mask of a stored binding. Stored files keep these bits; on this desktop Command
// is Ctrl, Option is Alt and Control is Super.
namespace CarbonModifier {
constexpr int command = 0x100;
constexpr int shift = 0x200;
constexpr int option = 0x800;
constexpr int control = 0x1000;
} // namespace CarbonModifier

// One key combination as it is stored: a key code of the shortcut key table and a modifier mask.
struct StoredShortcut {
    int carbonKeyCode = 0;
    int carbonModifiers = 0;

    // {"carbonKeyCode":8,"carbonModifiers":2048}
    QByteArray toJson() const;
    // None unless `json` is an object with both members as whole numbers from 0 up.
    static std::optional<StoredShortcut> fromJson(const QByteArray& json);

    Qt::KeyboardModifiers modifiers() const;
    static int carbonMask(Qt::KeyboardModifiers modifiers);

    // Whether the combination is one a global grab may take: it holds Ctrl, Alt or Super, or its
    // key is a function key. Anything else would swallow a plain key in every application.
    bool isGrabbable() const;

    // "Alt+Shift+X", "Ctrl+F5"; a key the table lacks reads "Key 200".
    QString displayText() const;

    friend bool operator==(const StoredShortcut&, const StoredShortcut&) = default;
};
