#pragma once

#include "platform/ShortcutName.h"

#include <QWidget>

class GlobalHotkeys;
class ShortcutsWindow;

// The keyboard-shortcut panel: a heading, a help line, one row per shortcut (label, recorder and
// the binding's problem when it has one) and the reset button. Closing it hands over to its window.
class ShortcutsPanel : public QWidget {
    Q_OBJECT
public:
    ShortcutsPanel(ShortcutsWindow& owner, GlobalHotkeys& hotkeys);

    void showInFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeRow(const ShortcutName& name);

    ShortcutsWindow& m_owner;
    GlobalHotkeys& m_hotkeys;
};
