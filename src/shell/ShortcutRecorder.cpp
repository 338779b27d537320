#include "ShortcutRecorder.h"

#include "platform/GlobalHotkeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

ShortcutRecorder::ShortcutRecorder(GlobalHotkeys& hotkeys, ShortcutName name, QWidget* parent)
    : QFrame(parent)
    , m_hotkeys(hotkeys)
    , m_name(std::move(name))
{
    // Made here, not in the initialiser list: adding a child sends this widget an event, and
    // event() reads the recording state, which must be set by then.
    m_label = new QLabel(this);
    m_clearButton = new QToolButton(this);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(180, 28);
    setAutoFillBackground(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_clearButton->setText(QStringLiteral("✕"));
    m_clearButton->setToolTip(QStringLiteral("Clear shortcut"));
    m_clearButton->setAutoRaise(true);
    // Reached by Tab right after its field, so a binding can be cleared without the pointer.
    m_clearButton->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_clearButton);
    connect(m_clearButton, &QToolButton::clicked, this, &ShortcutRecorder::clear);
    connect(&m_hotkeys, &GlobalHotkeys::shortcutChanged, this, [this](const ShortcutName& changed) {
        if (changed == m_name) {
            refresh();
        }
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    if (m_suspending) {
        m_hotkeys.resume();
    }
}

std::optional<StoredShortcut> ShortcutRecorder::recordedShortcut(std::optional<int> carbonKeyCode,
                                                                 Qt::KeyboardModifiers modifiers)
{
    if (!carbonKeyCode) {
        return std::nullopt;
    }
    const StoredShortcut shortcut{*carbonKeyCode, StoredShortcut::carbonMask(modifiers)};
    return shortcut.isGrabbable() ? std::optional(shortcut) : std::nullopt;
}

QString ShortcutRecorder::text() const
{
    return m_label->text();
}

void ShortcutRecorder::refresh()
{
    const std::optional<StoredShortcut> binding = m_hotkeys.shortcut(m_name);
    if (m_recording) {
        QString held = StoredShortcut{0, StoredShortcut::carbonMask(m_heldModifiers)}.displayText();
        held.chop(QStringLiteral("A").size()); // the key part, still to come
        m_label->setText(m_heldModifiers ? held + QStringLiteral("…") : QStringLiteral("Type shortcut…"));
    } else {
        m_label->setText(binding ? binding->displayText() : QStringLiteral("Record Shortcut"));
    }
    m_clearButton->setVisible(binding.has_value() && !m_recording);
    // What a screen reader says of the field, and how a test finds it.
    setAccessibleName(m_label->text());
    setBackgroundRole(m_recording ? QPalette::Highlight : QPalette::Base);
    m_label->setForegroundRole(m_recording ? QPalette::HighlightedText : QPalette::Text);
}

void ShortcutRecorder::setRecording(bool recording)
{
    m_recording = recording;
    m_heldModifiers = {};
    refresh();
}

void ShortcutRecorder::setRefused(const StoredShortcut& shortcut, const std::optional<ShortcutName>& holder)
{
    if (!holder && !m_refused) {
        return;
    }
    m_refused = holder.has_value();
    Q_EMIT refusalChanged(shortcut, holder);
}

void ShortcutRecorder::clear()
{
    // The button goes with the binding: the focus it had comes back to the field, not further on.
    if (m_clearButton->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    setRecording(false);
    setRefused({}, std::nullopt);
    m_hotkeys.setShortcut(m_name, std::nullopt);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    setRecording(true);
    setRefused({}, std::nullopt);
    event->accept();
}

void ShortcutRecorder::focusInEvent(QFocusEvent* event)
{
    if (!m_suspending) {
        m_suspending = true;
        m_hotkeys.suspend();
    }
    QFrame::focusInEvent(event);
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event)
{
    setRecording(false);
    if (m_suspending) {
        m_suspending = false;
        m_hotkeys.resume();
    }
    QFrame::focusOutEvent(event);
}

// Tab and Alt+letter would otherwise move the focus or trigger mnemonics before keyPressEvent.
bool ShortcutRecorder::event(QEvent* event)
{
    if (m_recording && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (m_recording && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QFrame::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event)
{
    // As in any field, Delete and BackSpace take the binding away, also while recording.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !event->modifiers()) {
        clear();
        return;
    }
    if (!m_recording) {
        // The clear button's own Return comes here, to the field it sits in: it presses the button.
        if (m_clearButton->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            m_clearButton->click();
            return;
        }
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            setRecording(true);
            setRefused({}, std::nullopt);
            return;
        }
        QFrame::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape && !event->modifiers()) {
        setRecording(false);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
        m_heldModifiers = event->modifiers();
        refresh();
        return;
    default:
        break;
    }
    const auto shortcut = recordedShortcut(m_hotkeys.carbonKeyCode(event->nativeScanCode()), event->modifiers());
    if (!shortcut) {
        QApplication::beep();
        return;
    }
    setRecording(false);
    // Two of our shortcuts on one key would leave one of them dead without a word.
    if (const std::optional<ShortcutName> holder = m_hotkeys.nameHolding(*shortcut, m_name)) {
        QApplication::beep();
        setRefused(*shortcut, holder);
        return;
    }
    m_hotkeys.setShortcut(m_name, shortcut);
}
