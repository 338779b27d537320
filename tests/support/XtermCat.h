#pragma once

#include "TerminalCat.h"

// An xterm whose only program is `cat` (see TerminalCat). It pastes nothing on Control+Shift+V
// and hands it to the program running in it as Control+V. xfce4-terminal runs it the same way
// and takes Control+Shift+V as its paste key.
class XtermCat : public TerminalCat {
public:
    enum class Terminal { xterm, xfce4Terminal };
    // xterm reads and writes UTF-8 whatever the test's locale; xfce4-terminal opens a window of its
    // own, not one more tab of a terminal another test left running.
    explicit XtermCat(Terminal terminal = Terminal::xterm)
        : TerminalCat(terminal == Terminal::xterm ? QStringLiteral("xterm") : QStringLiteral("xfce4-terminal"),
                      terminal == Terminal::xterm
                          ? QStringList{QStringLiteral("-u8"), QStringLiteral("-e")}
                          : QStringList{QStringLiteral("--disable-server"), QStringLiteral("-x")},
                      terminal != Terminal::xterm)
    {
    }

    ThirdPartyApplication& xterm() { return terminal(); }
};
