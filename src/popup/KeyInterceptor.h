#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// Takes Ctrl+C (Shift or not) from a widget and everything inside it, the web page's own
// widgets included, before they act on it.
class KeyInterceptor : public QObject {
public:
    KeyInterceptor(QWidget* watched, std::function<void()> onCommandC);

    // Ctrl with the C key, whatever else is held.
    static bool isCommandC(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    std::function<void()> m_onCommandC;
};
