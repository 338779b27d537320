#pragma once

class QWidget;
class X11TestPointer;

// Clicks `control` with the test pointer once it is on screen under it, never on a neighbour: the
// place is taken again until it holds across a turn of the event loop with the layouts done, since
// a window that settles or a row that relays out after showing moves its controls. False, with
// what is under the pointer written to the test's output, when the control never held still.
bool clickWhenUnderPointer(X11TestPointer& pointer, QWidget* control);
