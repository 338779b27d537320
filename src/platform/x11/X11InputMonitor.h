#pragma once

#include "X11Connection.h"
#include "platform/InputMonitor.h"

#include <QMap>
#include <QObject>
#include <memory>

class QSocketNotifier;

// Mouse presses of the whole session, seen as raw XInput 2 events on the root window of a
// connection of its own. Since XInput 2.1 raw events reach us even while another client holds a
// grab. Raw events carry no window, so a press while the pointer is over one of our own windows
// (one that takes input) is dropped. Events are selected only while a monitor is installed.
class X11InputMonitor : public QObject, public InputMonitor {
    Q_OBJECT
public:
    explicit X11InputMonitor(const QByteArray& displayName = X11Connection::sessionDisplayName());
    ~X11InputMonitor() override;

    bool isAvailable() const override { return m_available; }
    std::optional<Token> addMouseDownMonitor(Handler handler) override;
    void removeMonitor(Token token) override;
    void deliverPendingPresses() override { readEvents(); }

private:
    void selectRawPresses(bool selected);
    void readEvents();
    void handleButton(quint32 button);
    static bool isOverOwnWindow();

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_available = false;
    quint8 m_opcode = 0;
    QMap<Token, Handler> m_handlers;
    Token m_lastToken = 0;
    // The sequence number of the request that last armed the monitor: presses the server reported
    // before it carry a lower one.
    quint32 m_armedSequence = 0;
};
