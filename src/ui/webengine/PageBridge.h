#pragma once

#include "ui/HtmlContentView.h"

#include <QObject>

// The one object the page's script reaches over the web channel: it hands each message on to the
// hooks, after the page's event has been handled.
class PageBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList handlerNames READ handlerNames CONSTANT)
public:
    PageBridge(HtmlContentHooks hooks, QObject* parent);

    QStringList handlerNames() const { return m_hooks.handlerNames; }
    Q_INVOKABLE void receive(const QString& name, const QVariant& body);

    void injectionFailed(const QString& error);

private:
    HtmlContentHooks m_hooks;
};
