/*
 * Runs trayer as the tray of the test display, finds the icons docked in it and clicks on them.
 * Host counts as running once the tray selection has an owner. dockedIcons() then takes the icons'
 * rectangles from the window tree that xwininfo prints, and click() moves the real pointer with
 * xdotool.
 */
#include "TestTray.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <X11/Xlib.h>

namespace TestTray {

namespace {

// Blocks for up to five seconds. A program that cannot start gives an empty string, which
// dockedIcons() turns into an empty list.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

qsizetype indentation(const QString& line)
{
    qsizetype spaces = 0;
    while (spaces < line.size() && line[spaces] == QLatin1Char(' ')) {
        ++spaces;
    }
    return spaces;
}

} // namespace

bool hasHost()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != None;
    XCloseDisplay(display);
    return owned;
}

Host::Host(Panel panel)
{
    QStringList arguments{
        QStringLiteral("--SetDockType"), QStringLiteral("true"),   QStringLiteral("--SetPartialStrut"),
        QStringLiteral("false"),         QStringLiteral("--edge"), QStringLiteral("bottom"),
        QStringLiteral("--align"),       QStringLiteral("right"),  QStringLiteral("--widthtype"),
        QStringLiteral("request")};
    if (panel == Panel::dark) {
        arguments << QStringLiteral("--transparent") << QStringLiteral("true") << QStringLiteral("--alpha")
                  << QStringLiteral("0") << QStringLiteral("--tint") << QStringLiteral("0x000000");
    }
    m_trayer.start(QStringLiteral("trayer"), arguments);
    // The process is up before it has taken the selection, and an icon shown in between would find
    // no tray to dock in.
    m_running = m_trayer.waitForStarted() && QTest::qWaitFor([] { return hasHost(); }, 5000);
}

Host::~Host()
{
    stop();
}

void Host::stop()
{
    // Makes a second call do nothing, so the destructor can follow an explicit stop().
    if (m_trayer.state() == QProcess::NotRunning) {
        return;
    }
    m_trayer.terminate();
    if (!m_trayer.waitForFinished(2000)) {
        m_trayer.kill();
        m_trayer.waitForFinished();
    }
    // The X server gives up the selection when the program's connection closes, which may be
    // noticed a little after the process ends. Without the wait, a Host started next could take
    // the old owner for its own.
    QTest::qWaitFor([] { return !hasHost(); }, 2000);
}

QList<QRect> dockedIcons(const QString& windowClass)
{
    // A line of the tree: 0x600006 "Quorbelle": ("quorbelle" "Quorbelle")  22x24+0+0  +1897+1055
    static const QRegularExpression geometry(QStringLiteral(R"((\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)\s*$)"));
    // Compares the first name of the pair, and the closing quote keeps out longer names that
    // merely begin with `windowClass`.
    const QString classText = QStringLiteral("(\"") + windowClass + QLatin1Char('"');
    QList<QRect> icons;
    qsizetype panelIndent = -1;
    for (const QString& line :
         run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).split(QLatin1Char('\n'))) {
        // A blank line has an indent of zero or so and would otherwise end the panel's part of the
        // tree.
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const qsizetype indent = indentation(line);
        if (line.contains(QStringLiteral("(\"panel\" \"trayer\")"))) {
            panelIndent = indent;
            continue;
        }
        // Children are indented deeper than their parent: with the panel at 8 spaces, lines at 11
        // are inside it and the next line at 8 or less is outside.
        if (panelIndent >= 0 && indent <= panelIndent) {
            panelIndent = -1; // past the tray's windows
        }
        if (panelIndent >= 0 && line.contains(classText)) {
            const QRegularExpressionMatch match = geometry.match(line);
            if (match.hasMatch()) {
                // The pattern captures width, height and then the absolute position, skipping the
                // offset within the parent. The sample line above gives QRect(1897, 1055, 22, 24).
                icons << QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                               match.captured(2).toInt());
            }
        }
    }
    return icons;
}

bool click(const QPoint& at, int button)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("click"), QString::number(button)});
    // The clicked application may be this process: its events must go on while xdotool runs.
    while (!xdotool.waitForFinished(10)) {
        // waitForFinished() also returns false for a process that is no longer running, so without
        // this check the loop might not end.
        if (xdotool.state() == QProcess::NotRunning) {
            break;
        }
        QCoreApplication::processEvents();
    }
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace TestTray
