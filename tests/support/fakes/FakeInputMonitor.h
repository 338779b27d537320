#pragma once

#include "platform/InputMonitor.h"

#include <QMap>

// A monitor whose presses the test makes with click().
class FakeInputMonitor : public InputMonitor {
public:
    bool available = true;

    bool isAvailable() const override { return available; }
    std::optional<Token> addMouseDownMonitor(Handler handler) override
    {
        if (!available) {
            return std::nullopt;
        }
        m_handlers.insert(++m_lastToken, std::move(handler));
        return m_lastToken;
    }
    void removeMonitor(Token token) override { m_handlers.remove(token); }
    void deliverPendingPresses() override
    {
        for (; pendingClicks > 0; --pendingClicks) {
            click();
        }
    }

    // Presses made but not yet read: heard only when the monitor is asked for what is pending.
    int pendingClicks = 0;

    qsizetype monitorCount() const { return m_handlers.size(); }
    // A press in another application: every monitor installed at that moment hears it.
    void click()
    {
        const QList<Handler> handlers = m_handlers.values();
        for (const Handler& handler : handlers) {
            handler();
        }
    }

private:
    QMap<Token, Handler> m_handlers;
    Token m_lastToken = 0;
};
