#include "DialogKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {

bool pressable(const QAbstractButton* button)
{
    return button != nullptr && button->isEnabled() && button->isVisible();
}

} // namespace

DialogKeys::DialogKeys(QWidget* area)
    : QObject(area)
    , m_area(area)
{
    m_area->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_area || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Keypad Enter carries the keypad flag; any other modifier makes it someone else's chord.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return pressButton();
    case Qt::Key_Escape:
        if (m_onEscape) {
            m_onEscape();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool DialogKeys::pressButton()
{
    QAbstractButton* button = buttonForReturn();
    if (button == nullptr) {
        return false;
    }
    button->click();
    return true;
}

QAbstractButton* DialogKeys::buttonForReturn() const
{
    // As in a dialog: the button the user moved the focus to acts for Return.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (pressable(focused) && m_area->isAncestorOf(focused)) {
        return focused;
    }
    return pressable(m_defaultButton) && m_area->isAncestorOf(m_defaultButton) ? m_defaultButton.data() : nullptr;
}
