#pragma once

#include "ThirdPartyApplication.h"

#include <QTemporaryDir>

// An xterm whose only program is `cat` writing into a file: what reaches the program in the
// terminal can be read back line by line once a line is ended, and the xterm closes when the
// program ends (an interrupt included). Another terminal runs it the same way.
class XtermCat {
public:
    enum class Terminal { xterm, xfce4Terminal };
    explicit XtermCat(Terminal terminal = Terminal::xterm);

    bool start() { return m_folder.isValid() && m_xterm.start(); }
    // Whether the xterm, and so its `cat`, still runs.
    bool isRunning() const { return m_xterm.isRunning(); }
    ThirdPartyApplication& xterm() { return m_xterm; }
    // What `cat` has written so far.
    QByteArray written() const;
    // Waits a while until `cat` has written `expected`; false when it wrote something else.
    bool waitForWritten(const QByteArray& expected);

private:
    QTemporaryDir m_folder;
    QString m_path;
    ThirdPartyApplication m_xterm;
};
