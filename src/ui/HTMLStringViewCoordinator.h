#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

class Logger;
class Workspace;

// Handles what an HTML view's page reports: selection changes, link clicks and the transcript's
// "Paste to App" buttons. The page is outside content's ground, so every body is checked before
// anything acts on it.
class HTMLStringViewCoordinator : public QObject {
    Q_OBJECT
public:
    using AgentPasteHandler = std::function<void(int turnIndex)>;
    using SelectionHandler = std::function<void(const QString& selectedText)>;

    // Without an agent paste handler the page has no paste handler at all.
    HTMLStringViewCoordinator(Workspace& workspace, Logger& logger, AgentPasteHandler agentPaste = {},
                              SelectionHandler onSelectionChange = {}, QObject* parent = nullptr);

    // The script messages the page may post, in the order they are registered.
    QStringList handlerNames() const;

    // One script message. Opening a link and an agent paste happen on a later turn of the event
    // loop, after the page's event has been handled.
    void didReceive(const QString& name, const QVariant& body);
    void injectionFailed(const QString& error);

private:
    void openLink(const QVariant& body);
    void pasteTurn(const QVariant& body);

    Workspace& m_workspace;
    Logger& m_logger;
    AgentPasteHandler m_agentPaste;
    SelectionHandler m_onSelectionChange;
};
