/*
 * Polls where a control is on screen, moves the pointer there each time, and clicks once the place
 * repeats and the control is the widget found at it.
 */
#include "WidgetClick.h"

#include "TypingTarget.h"
#include "X11TestPointer.h"

#include <QApplication>
#include <QWidget>
#include <iostream>

bool clickWhenUnderPointer(X11TestPointer& pointer, QWidget* control)
{
    QPoint at;
    const bool under = waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPoint now = control->mapToGlobal(control->rect().center());
        // `at` still holds the previous turn's place: a control seen at (40, 20), then at (40,
        // 32), needs another turn at (40, 32).
        const bool held = now == at;
        at = now;
        pointer.moveTo(at);
        return held && QApplication::widgetAt(at) == control;
    });
    if (!under) {
        const QWidget* found = QApplication::widgetAt(at);
        std::cerr << "under the pointer at " << at.x() << "," << at.y() << ": "
                  << (found != nullptr ? found->metaObject()->className() : "nothing") << " "
                  << (found != nullptr ? found->objectName().toStdString() : std::string()) << "\n";
        return false;
    }
    pointer.click(at);
    return true;
}
