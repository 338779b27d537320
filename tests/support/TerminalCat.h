#pragma once

#include "ThirdPartyApplication.h"
#include "WritableApplication.h"

#include <QPoint>
#include <QTemporaryDir>

// A terminal whose only program is `cat` writing into a file: what reaches the program in the
// terminal can be read back line by line once a line is ended, and the terminal closes when the
// program ends (an interrupt included).
class TerminalCat : public WritableApplication {
public:
    // `program` run with `options`, then the option that makes it run a command and its words.
    TerminalCat(const QString& program, const QStringList& options, bool takesPasteKey);

    // Returns once a line typed into it has reached `cat`; that line is not part of written().
    bool start() override;
    qint64 processIdentifier() const override { return m_terminal.processIdentifier(); }
    // Ends the line first, so that `cat` writes it.
    QString textOnceItHolds(const QString& expected, X11TestKeys& keys) override;
    bool takesPasteKey() const override { return m_takesPasteKey; }
    // The word goes on the screen's last line after the screen has scrolled, as in a terminal in
    // use; that line lies at the window's bottom whatever bars the terminal shows above its text.
    void typeHighlighted(const QString& word, X11TestKeys& keys) override;
    void dropHighlight(X11TestKeys& keys) override;

    // Whether the terminal, and so its `cat`, still runs.
    bool isRunning() const { return m_terminal.isRunning(); }
    ThirdPartyApplication& terminal() { return m_terminal; }
    // What `cat` has written so far.
    QByteArray written() const;
    // Waits a while until `cat` has written `expected`; false when it wrote something else.
    bool waitForWritten(const QByteArray& expected);

private:
    // A point on the screen's last line of text, `column` of its 80 columns in.
    std::optional<QPoint> onLastLine(int column) const;

    QTemporaryDir m_folder;
    QString m_path;
    ThirdPartyApplication m_terminal;
    bool m_takesPasteKey;
    // The bytes of the line start() typed.
    qsizetype m_probed = 0;
};
