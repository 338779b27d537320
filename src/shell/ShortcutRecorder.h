#pragma once

#include "platform/ShortcutName.h"
#include "platform/StoredShortcut.h"

#include <QFrame>
#include <optional>

class GlobalHotkeys;
class QLabel;
class QToolButton;

// The field of one global shortcut: shows its binding ("Alt+C"), records one key combination
// when clicked and stores it for the name at once; Esc cancels, the clear button (a Tab stop of
// its own), Delete or BackSpace remove the binding. A combination another of our shortcuts holds is refused instead of
// stored. While it has the focus the global shortcuts are suspended, so the keys typed reach it.
class ShortcutRecorder : public QFrame {
    Q_OBJECT
public:
    ShortcutRecorder(GlobalHotkeys& hotkeys, ShortcutName name, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // The binding a key press records: the key must be in the shortcut key table (read from the
    // key itself, which Shift does not change) and hold Ctrl, Alt or Super, unless it is a
    // function key. None for anything else.
    static std::optional<StoredShortcut> recordedShortcut(std::optional<int> carbonKeyCode,
                                                          Qt::KeyboardModifiers modifiers);

    const ShortcutName& name() const { return m_name; }
    bool isRecording() const { return m_recording; }
    QString text() const;

Q_SIGNALS:
    // A recorded combination was refused because `holder` has it; the next recording or clear
    // ends the refusal (`holder` none).
    void refusalChanged(const StoredShortcut& shortcut, const std::optional<ShortcutName>& holder);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setRecording(bool recording);
    void setRefused(const StoredShortcut& shortcut, const std::optional<ShortcutName>& holder);
    void refresh();
    void clear();

    GlobalHotkeys& m_hotkeys;
    const ShortcutName m_name;
    QLabel* m_label = nullptr;
    QToolButton* m_clearButton = nullptr;
    bool m_recording = false;
    bool m_refused = false;
    bool m_suspending = false;
    // The modifiers held while recording, shown before a key comes.
    Qt::KeyboardModifiers m_heldModifiers;
};
