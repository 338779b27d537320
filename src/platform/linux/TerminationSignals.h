#pragma once

// The session ends a desktop program with SIGTERM at logout, and a terminal with SIGHUP or SIGINT.
// Ended by the signal's default, the program would skip what it does on quitting: keys lent to
// characters while typing would keep them, unsaved settings would be lost.
class TerminationSignals {
public:
    // From now on those signals quit the application's event loop, so it ends as on "Quit". Call
    // once the application object exists.
    static void quitApplication();

private:
    static void handle(void (*handler)(int));
};
