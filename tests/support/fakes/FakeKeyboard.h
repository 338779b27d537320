#pragma once

#include "platform/Keyboard.h"

#include <QStringList>
#include <functional>
#include <optional>

// Records key events as text instead of posting them: "down a", "up a", "down Shift+Return",
// "up Control+V", plus "begin" and "end" for each run.
class FakeKeyboard : public Keyboard {
public:
    bool available = true;
    // The user keeps a modifier held past any limit.
    bool modifiersHeld = false;
    QStringList events;
    // Called with each key event as it is recorded, as the focused application would see it.
    std::function<void(const QString&)> onEvent;
    // The window the run's keys are kept to, and the window that has the focus (none: the kept
    // one). A key down while another window has it is recorded as "refused a" and not posted.
    std::optional<quint64> keptIn;
    std::optional<quint64> focusedWindow;
    // The application the last run's keys were said to go to.
    std::optional<QString> frontApplication;

    // "a", "Return", "Shift+Tab", "Control+Shift+C".
    static QString describe(const KeyAction& action);

    bool isAvailable() const override { return available; }
    QCoro::Task<bool> beginTyping(std::chrono::milliseconds limit) override;
    void keepKeysIn(std::optional<quint64> window) override { keptIn = window; }
    void setFrontApplication(std::optional<QString> identifier) override { frontApplication = std::move(identifier); }
    QCoro::Task<bool> keyDown(KeyAction action) override;
    bool keyUp(const KeyAction& action) override;
    void endTyping() override;

private:
    void record(const QString& event);
};
