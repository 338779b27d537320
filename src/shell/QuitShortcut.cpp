#include "QuitShortcut.h"

#include "ShortcutRecorder.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

bool isRecordingAShortcut()
{
    const auto* recorder = qobject_cast<const ShortcutRecorder*>(QApplication::focusWidget());
    return recorder && recorder->isRecording();
}

} // namespace

QuitShortcut::QuitShortcut(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
    // Our windows have no menu bar to hold the shortcut, and a tray menu's keys only work while
    // it is open: the application sees every key press first.
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_Q) || isRecordingAShortcut()) {
        return false;
    }
    m_quit();
    return true;
}
