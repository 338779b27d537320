#pragma once

#include "PasteLanding.h"

#include "platform/Keyboard.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class Accessibility;
class Logger;
class WindowSystem;

// Whether keys may still go to the front application: asked after the wait for the user's
// modifiers and before every key. Empty: always.
using KeyGuard = std::function<bool()>;

// Types generated text into the front application as key presses, with fixed pauses that pace
// it for slow applications; the event loop keeps running during the pauses. With a window system
// and accessibility, the key after a line break waits until the application has reported the
// break (see PasteLanding). With a window system, the keyboard is told which application the
// keys go to, as some of them need a character to wait where others do not.
class KeystrokeOutput {
public:
    KeystrokeOutput(Keyboard& keyboard, Logger& logger, WindowSystem* windowSystem = nullptr,
                    Accessibility* accessibility = nullptr);

    // Between the key down and the key up of every press.
    static constexpr std::chrono::milliseconds kKeyEventDelay{2};
    // After the key up of a character.
    static constexpr std::chrono::milliseconds kCharacterDelay{10};
    // After the key up of a named key (a typing token, a line break, a tab).
    static constexpr std::chrono::milliseconds kSpecialTokenDelay{20};

    // Types the whole text (see typingActions()); returns after the last key's pause. False when
    // no key could be posted: there is no way to type here, or the user kept a modifier held; also
    // when `mayType` said no before a key, and then the rest of the text stays untyped. With
    // `intoWindow`, no key goes anywhere else, even when the focus moves while one is posted.
    QCoro::Task<bool> simulateKeyPress(QString text, bool replaceEnterWithTab, KeyGuard mayType = {},
                                       std::optional<quint64> intoWindow = std::nullopt);

    // The text as a quoted literal for the log: "a\nb".
    static QString quoted(const QString& text);

private:
    std::optional<QString> frontApplication();
    static bool isLineBreak(const KeyAction& action);
    void logDroppedControls(const QString& controls);
    void logAction(const KeyAction& action);

    Keyboard& m_keyboard;
    Logger& m_logger;
    WindowSystem* m_windowSystem;
    std::optional<PasteLanding> m_landing;
};
