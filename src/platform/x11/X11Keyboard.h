#pragma once

#include "CodePointPause.h"
#include "platform/Keyboard.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// X11 headers define macros that clash with Qt's; only the sources see them.
struct _XDisplay;
struct _XkbStateRec;
class X11KeyMap;
struct KeyPlacement;
using KeyCode = unsigned char;

// Key events through the X test extension on a connection of its own. Characters the layout
// lacks are typed on borrowed spare keys; Caps Lock is taken into account, never toggled.
class X11Keyboard : public QObject, public Keyboard {
    Q_OBJECT
public:
    // Opens the display named by DISPLAY; unavailable in Wayland sessions and without XTest.
    X11Keyboard();
    ~X11Keyboard() override;

    bool isAvailable() const override { return m_keyMap != nullptr; }
    QCoro::Task<bool> beginTyping(std::chrono::milliseconds limit) override;
    void announce(const QList<KeyAction>& actions) override;
    void setCharactersTaken(CharactersTaken taken) override { m_charactersTaken = std::move(taken); }
    void setFrontApplication(std::optional<QString> identifier) override
    {
        m_codePointPause = CodePointPause(identifier);
    }
    void keepKeysIn(std::optional<quint64> window) override { m_keptIn = window; }
    QCoro::Task<bool> keyDown(KeyAction action) override;
    bool keyUp(const KeyAction& action) override;
    void endTyping() override;

    // How long borrowed keys keep their characters after the run's last key event, for
    // applications that read the changed mapping late; a new run within that time keeps using them.
    static constexpr std::chrono::milliseconds kBorrowedKeyGrace{1000};
    // How long after the last key event typed with it a spare key may take other characters
    // during a run: an application still reading that event must not find them on the key. With
    // keys changing hands at every chance, LibreOffice Writer, FeatherPad and GNOME Text Editor
    // read every character right at 250 ms with two busy loops per core, not always at 100-150 ms.
    static constexpr std::chrono::milliseconds kSpareKeyReuse{250};
    // How long after a mapping change for characters its keys are first pressed.
    static constexpr std::chrono::milliseconds kMappingSettle{50};
    // How many code points ahead spare keys are lent in one mapping change.
    static constexpr qsizetype kLookAhead = 256;

private:
    struct HeldAction {
        KeyAction action;
        QList<KeyCode> keys; // in press order
    };

    bool pressModifiers(Qt::KeyboardModifiers modifiers, QList<KeyCode>& pressed);
    bool pressPlacement(const KeyPlacement& placement, QList<KeyCode>& pressed);
    bool pressWhereKept(const std::function<bool()>& press);
    bool focusIsInKeptWindow();
    QList<char32_t> codePointsFrom(const KeyAction& action);
    QCoro::Task<bool> typeCodePoint(char32_t codePoint, QList<char32_t> upcoming, bool holdDown,
                                    QList<KeyCode>& pressed);
    QCoro::Task<std::optional<KeyPlacement>> placeCharacter(char32_t codePoint, QList<char32_t> upcoming);
    QCoro::Task<> letMappingSettle();
    QCoro::Task<bool> letKeysBeforeLand(char32_t codePoint);
    void pressKey(KeyCode keycode, QList<KeyCode>& pressed);
    void release(const QList<KeyCode>& keys);
    bool modifiersHeld(_XkbStateRec& state);
    void scheduleReturnOfBorrowedKeys();
    void returnBorrowedKeys();

    _XDisplay* m_display = nullptr;
    std::unique_ptr<X11KeyMap> m_keyMap;
    QList<HeldAction> m_held;
    // The announced actions of the run and their code points, and the next action expected.
    QList<KeyAction> m_announced;
    QList<qsizetype> m_announcedStarts;
    QList<char32_t> m_announcedCodePoints;
    qsizetype m_nextAnnounced = 0;
    // The window the run's keys are kept to; none: wherever the focus is.
    std::optional<quint64> m_keptIn;
    QTimer m_returnBorrowedKeys;
    // Which of the run's characters wait for the keys before them, in the application in front.
    CodePointPause m_codePointPause;
    // The UTF-16 units the run has typed, and who tells when they have reached the application.
    quint64 m_typedUnits = 0;
    CharactersTaken m_charactersTaken;
};
