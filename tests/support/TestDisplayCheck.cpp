/*
 * After each test, checks what the test left behind on the X display and reports it as that test's
 * failure. OnTestEnd() looks at held keys, held mouse buttons, the keymap and the window manager
 * in turn. The starting keymap comes from a file named by an environment variable, and without
 * that file the keyboard step is skipped. The listener is added only when this process's display
 * is the one named as the test display.
 */
#include "TestDisplayCheck.h"

#include "X11TestKeys.h"
#include "X11TestPointer.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtGlobal>
#include <X11/Xlib.h>

namespace {

bool windowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    // A window manager that follows the ICCCM convention owns the WM_S0 selection of screen 0, so
    // an owner of None means that no such manager is running.
    const Atom screenOwner = XInternAtom(display, "WM_S0", False);
    const bool owned = XGetSelectionOwner(display, screenOwner) != None;
    XCloseDisplay(display);
    return owned;
}

// What each key of the display types, as the X server's keymap compiler writes it out.
QByteArray keySymbols(const QByteArray& keymap)
{
    const qsizetype start = keymap.indexOf("xkb_symbols");
    const qsizetype end = keymap.indexOf("xkb_geometry", start);
    // Without a geometry section the slice runs to the end, as mid() takes -1 for all that is
    // left. Without a symbols section the result is empty, which restoreTheKeyboard() takes as
    // nothing to compare.
    return start < 0 ? QByteArray() : keymap.mid(start, end < 0 ? -1 : end - start);
}

QByteArray displayKeymap()
{
    QProcess compiler;
    compiler.start(QStringLiteral("xkbcomp"),
                   {QStringLiteral("-xkb"), qEnvironmentVariable("DISPLAY"), QStringLiteral("-")});
    compiler.waitForFinished(10000);
    return compiler.readAllStandardOutput();
}

// The lines of `now` that `before` lacks: the keys that type something else now.
QStringList changedKeys(const QByteArray& before, const QByteArray& now)
{
    // Lines are matched by content, not by position, so a line that has only moved is not
    // reported.
    const QList<QByteArray> keysBefore = before.split('\n');
    QStringList changed;
    for (const QByteArray& line : now.split('\n')) {
        if (!keysBefore.contains(line)) {
            changed << QString::fromUtf8(line.simplified());
        }
    }
    return changed;
}

// A key that types something else than at the start makes every later test that types on it (or
// borrows it) type something else too.
void restoreTheKeyboard()
{
    const QString startingKeymap = qEnvironmentVariable("QUORBELLE_TEST_KEYMAP");
    QFile file(startingKeymap);
    if (startingKeymap.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray before = keySymbols(file.readAll());
    const QByteArray now = keySymbols(displayKeymap());
    if (before.isEmpty() || now.isEmpty() || before == now) {
        return;
    }
    // ADD_FAILURE() does not leave the function, so the starting keymap is still loaded for the
    // tests that follow.
    ADD_FAILURE() << "The test left keys typing other characters than at the start:\n"
                  << changedKeys(before, now).join(u'\n').toStdString();
    QProcess::execute(QStringLiteral("xkbcomp"),
                      {QStringLiteral("-w0"), startingKeymap, qEnvironmentVariable("DISPLAY")});
}

} // namespace

void TestDisplayCheck::installForEveryTest()
{
    const QByteArray display = qgetenv("DISPLAY");
    // The empty check comes first because two unset variables would compare equal and install the
    // listener without a display.
    if (display.isEmpty() || display != qgetenv("QUORBELLE_TEST_DISPLAY")) {
        return;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestDisplayCheck);
}

// GoogleTest calls end events in reverse order of registration, so this runs before the default
// printer reports the test's result.
void TestDisplayCheck::OnTestEnd(const ::testing::TestInfo&)
{
    const QStringList leftDown = X11TestKeys().letGoOfAll();
    if (!leftDown.isEmpty()) {
        ADD_FAILURE() << "The test left keys down on the display: "
                      << leftDown.join(QStringLiteral(", ")).toStdString();
    }
    const QList<unsigned> buttonsDown = X11TestPointer().letGoOfAll();
    if (!buttonsDown.isEmpty()) {
        QStringList buttons;
        for (const unsigned button : buttonsDown) {
            buttons << QString::number(button);
        }
        ADD_FAILURE() << "The test left mouse buttons down on the display: "
                      << buttons.join(QStringLiteral(", ")).toStdString();
    }
    restoreTheKeyboard();
    if (!windowManagerRuns()) {
        ADD_FAILURE() << "The window manager of the test display is gone";
    }
}
