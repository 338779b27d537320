/*
 * Wraps one press in beginTyping() and endTyping().
 */
#include "Keyboard.h"

#include "PreciseDelay.h"

QCoro::Task<bool> Keyboard::press(KeyAction action, std::chrono::milliseconds hold,
                                  std::chrono::milliseconds modifierLimit)
{
    if (!co_await beginTyping(modifierLimit)) {
        co_return false;
    }
    bool posted = co_await keyDown(action);
    co_await preciseDelay(hold);
    // keyUp() stands first so that && cannot skip it after a failed keyDown().
    posted = keyUp(action) && posted;
    endTyping();
    co_return posted;
}
