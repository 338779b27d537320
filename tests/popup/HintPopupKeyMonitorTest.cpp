/*
 * Checks which key presses the popup takes for itself and when it acts on them. The monitor asks
 * its hooks about the popup's state, settles on one action and runs it through another hook; the
 * bed answers from plain flags and notes each action that ran. Two tests ask for the decision
 * alone. The last one sends real events through the application, to check the filter, its timing
 * and its removal.
 */
#include "popup/HintPopupKeyMonitor.h"

#include "BackendTestBed.h"
#include "CapturedLog.h"

#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using Action = HintPopupKeyMonitor::Action;

// The hooks hold this, so a bed has to stay where it was built. They read the flags when called,
// which lets a test set them after construction. The monitor comes last, so that the log, the
// flags and the list exist before it.
struct MonitorBed {
    CapturedLog log;
    bool popupActive = true;
    bool answered = false;
    bool popover = false;
    bool focusTakesReturn = false;
    QStringList ran;
    HintPopupKeyMonitor monitor{log.logger(), HintPopupKeyMonitor::Hooks{
                                                  .isPopupActive = [this] { return popupActive; },
                                                  .lastTurnHasResponse = [this] { return answered; },
                                                  .isSaveSpellPopoverVisible = [this] { return popover; },
                                                  .focusTakesReturn = [this] { return focusTakesReturn; },
                                                  .close = [this] { ran.append(QStringLiteral("close")); },
                                                  .enter = [this] { ran.append(QStringLiteral("enter")); },
                                                  .queuedPaste = [this] { ran.append(QStringLiteral("queuedPaste")); },
                                              }};
};

QKeyEvent press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers);
}

} // namespace

// Escape needs the popup to be active, plain Return does not. Shift, Control or Super pass Return
// on, but Alt outranks Shift and asks for the queued paste as long as the last turn has no
// response. The keypad's own modifier makes no difference, and an open save popover keeps Return
// for itself.
TEST(HintPopupKeyMonitor, DecidesByKeyModifiersAndThePopupsState)
{
    struct Case {
        const char* label;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool popupActive;
        bool answered;
        bool popover;
        Action action;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"Escape in the popup", Qt::Key_Escape, none, true, false, false, Action::close},
        {"Escape in another window of ours", Qt::Key_Escape, none, false, false, false, Action::passOn},
        {"Return", Qt::Key_Return, none, true, false, false, Action::enter},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true, false, false, Action::enter},
        {"Return in another window of ours", Qt::Key_Return, none, false, false, false, Action::enter},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, true, false, false, Action::passOn},
        {"Control+Return", Qt::Key_Return, Qt::ControlModifier, true, false, false, Action::passOn},
        {"Super+Return", Qt::Key_Return, Qt::MetaModifier, true, false, false, Action::passOn},
        {"Alt+Return", Qt::Key_Return, Qt::AltModifier, true, false, false, Action::queuedPaste},
        {"Alt+Shift+Return", Qt::Key_Return, Qt::AltModifier | Qt::ShiftModifier, true, false, false,
         Action::queuedPaste},
        {"Alt+Return after an answer", Qt::Key_Return, Qt::AltModifier, true, true, false, Action::passOn},
        {"Return with the save popover up", Qt::Key_Return, none, true, false, true, Action::passOn},
        {"a letter", Qt::Key_A, none, true, false, false, Action::passOn},
    };
    for (const Case& c : cases) {
        MonitorBed bed;
        bed.popupActive = c.popupActive;
        bed.answered = c.answered;
        bed.popover = c.popover;
        EXPECT_EQ(bed.monitor.decide(press(c.key, c.modifiers)), c.action) << c.label;
    }
}

// A button or the transcript with the keyboard takes Return as a click; the popup's other keys stay.
TEST(HintPopupKeyMonitor, ReturnOnAFocusedButtonOrLinkIsLeftToIt)
{
    const struct {
        const char* label;
        int key;
        Qt::KeyboardModifiers modifiers;
        Action action;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, Action::passOn},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, Action::passOn},
        {"Alt+Return", Qt::Key_Return, Qt::AltModifier, Action::queuedPaste},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, Action::close},
    };
    for (const auto& c : cases) {
        MonitorBed bed;
        // The other flags keep their defaults, an active popup without an answer, for which the
        // table above gives enter on the same plain Return. The difference therefore comes from
        // the focus alone.
        bed.focusTakesReturn = true;
        EXPECT_EQ(bed.monitor.decide(press(c.key, c.modifiers)), c.action) << c.label;
    }
}

// Each key press reaches the application's filter once for its window and again for every widget
// it passes through: only the window's delivery acts.
TEST(HintPopupKeyMonitor, ActsOncePerKeyPressAndSwallowsOnlyWhatItRuns)
{
    MonitorBed bed;
    QWidget widget;
    // winId() forces the native window into being. For a widget that was not shown, windowHandle()
    // would otherwise be null, and there would be no window to send the keys to.
    widget.winId();
    QWindow* window = widget.windowHandle();
    ASSERT_NE(window, nullptr);
    bed.monitor.install();
    // A second install must change nothing: a doubled filter could run an action twice, and the
    // lists below would then hold more entries.
    bed.monitor.install();

    // sendEvent delivers at once, so three deliveries follow in order: Return to the window,
    // Return to the widget, Alt+Return to the window. The one to the widget stands for the same
    // press travelling on and must add nothing.
    QKeyEvent enter = press(Qt::Key_Return);
    QCoreApplication::sendEvent(window, &enter);
    QKeyEvent enterAtWidget = press(Qt::Key_Return);
    QCoreApplication::sendEvent(&widget, &enterAtWidget);
    QKeyEvent queued = press(Qt::Key_Return, Qt::AltModifier);
    QCoreApplication::sendEvent(window, &queued);
    // Return was sent first, yet the queued paste is the one that has run: it runs within the
    // delivery, while enter waits for the event loop.
    EXPECT_EQ(bed.ran, QStringList{QStringLiteral("queuedPaste")}) << "at once, so the hint is read before the close";
    // Waiting turns the event loop, which lets enter run. Three deliveries end in two entries,
    // because the one to the widget did not count.
    EXPECT_TRUE(BackendTestBed::waitUntil([&] { return bed.ran.size() == 2; }));
    EXPECT_EQ(bed.ran, (QStringList{QStringLiteral("queuedPaste"), QStringLiteral("enter")}));

    bed.monitor.uninstall();
    // On this active popup Escape would mean close, so a filter still in place would add a third
    // entry.
    QKeyEvent after = press(Qt::Key_Escape);
    QCoreApplication::sendEvent(window, &after);
    // Gives an action put off to the event loop the chance to run before the size is checked;
    // without it a late one would go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(bed.ran.size(), 2);
}
