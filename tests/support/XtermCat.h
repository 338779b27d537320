#pragma once

#include "TerminalCat.h"

// An xterm whose only program is `cat` (see TerminalCat). It pastes nothing on Control+Shift+V
// and hands it to the program running in it as Control+V.
class XtermCat : public TerminalCat {
public:
    // UTF-8 in and out whatever the test's locale.
    XtermCat()
        : TerminalCat(QStringLiteral("xterm"), {QStringLiteral("-u8"), QStringLiteral("-e")}, false)
    {
    }

    ThirdPartyApplication& xterm() { return terminal(); }
};
