/*
 * Routes the script messages a page posts to the selection callback, the agent paste callback or
 * the workspace's URL opener. Each message enters through didReceive, which picks a branch by
 * handler name; pasteTurn and openLink then take one typed field out of the body, and log and
 * return when it is missing or of the wrong type. What passes is queued on a zero timer, so it
 * runs after the current call has returned; a selection change calls back at once.
 */
#include "ui/HTMLStringViewCoordinator.h"

#include "core/Logger.h"
#include "platform/Workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {

const QString kSelectionHandler = QStringLiteral("selectionHandler");
const QString kAgentPasteHandler = QStringLiteral("agentPasteHandler");
const QString kLinkClickHandler = QStringLiteral("linkClickHandler");

// Renders a body for the log lines. QVariant::toString gives an empty string for a map, so maps
// and lists go through JSON while plain values keep their own text.
QString printed(const QVariant& body)
{
    const QJsonValue value = QJsonValue::fromVariant(body);
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return body.toString();
}

// The page's numbers arrive as doubles: only a whole one within range is a turn's index.
std::optional<int> integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        // Every accepted type is compared as a double, which holds each int exactly, so the cast
        // below cannot overflow. 3.0 gives 3; 2.5 fails the floor test; 4294967295 is above the
        // upper bound of 2147483647 and gives nullopt.
        const double number = value.toDouble();
        if (std::isfinite(number) && std::floor(number) == number && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return int(number);
        }
        return std::nullopt;
    }
    // A numeric string such as "3" or a bool ends here too: nothing is converted.
    default:
        return std::nullopt;
    }
}

} // namespace

HTMLStringViewCoordinator::HTMLStringViewCoordinator(Workspace& workspace, Logger& logger, AgentPasteHandler agentPaste,
                                                     SelectionHandler onSelectionChange, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_logger(logger)
    , m_agentPaste(std::move(agentPaste))
    , m_onSelectionChange(std::move(onSelectionChange))
{
}

QStringList HTMLStringViewCoordinator::handlerNames() const
{
    QStringList names{kLinkClickHandler, kSelectionHandler};
    if (m_agentPaste) {
        names.append(kAgentPasteHandler);
    }
    return names;
}

void HTMLStringViewCoordinator::didReceive(const QString& name, const QVariant& body)
{
    if (name == kSelectionHandler) {
        // A body that is not a string is dropped without a log line; an empty string is still
        // passed on.
        if (body.typeId() == QMetaType::QString && m_onSelectionChange) {
            m_onSelectionChange(body.toString());
        }
    } else if (name == kAgentPasteHandler) {
        pasteTurn(body);
    } else if (name == kLinkClickHandler) {
        openLink(body);
    } else {
        QLOG(m_logger, LogLevel::warning, "userContentController(_:didReceive:)",
             QStringLiteral("Received unexpected JS message: ") + name + QStringLiteral(" with body: ") +
                 printed(body));
    }
}

void HTMLStringViewCoordinator::pasteTurn(const QVariant& body)
{
    // handlerNames leaves the name out in this case, but didReceive takes whatever name its caller
    // passes, and calling an empty std::function would throw.
    if (!m_agentPaste) {
        QLOG(m_logger, LogLevel::warning, "userContentController(_:didReceive:)",
             QStringLiteral("HTMLStringView received agentPasteHandler JS message but viewModel is nil."));
        return;
    }
    // A map without the key ends like a body that is no map: value() yields an invalid variant,
    // which integerValue turns down.
    const std::optional<int> turnIndex = body.typeId() == QMetaType::QVariantMap
                                             ? integerValue(body.toMap().value(QStringLiteral("turnIndex")))
                                             : std::nullopt;
    if (!turnIndex) {
        QLOG(m_logger, LogLevel::error, "userContentController(_:didReceive:)",
             QStringLiteral("Could not parse agentPasteHandler message body for turnIndex: ") + printed(body));
        return;
    }
    // The index is copied because the local optional is gone when the timer fires. With this
    // object as the timer's context, destroying the coordinator first cancels the call.
    QTimer::singleShot(0, this, [this, index = *turnIndex] { m_agentPaste(index); });
}

void HTMLStringViewCoordinator::openLink(const QVariant& body)
{
    const QVariant value =
        body.typeId() == QMetaType::QVariantMap ? body.toMap().value(QStringLiteral("url")) : QVariant();
    // Anything but a map with a string under url becomes an empty text, so the one test below
    // covers every malformed body.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    // StrictMode turns malformed text down where the default mode would repair it, for example a %
    // without two hex digits after it.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) {
        QLOG(m_logger, LogLevel::error, "userContentController(_:didReceive:)",
             QStringLiteral("Could not parse linkClickHandler message body or URL: ") + printed(body));
        return;
    }
    QLOG(m_logger, LogLevel::debug, "userContentController(_:didReceive:)",
         QStringLiteral("Link clicked, opening URL: ") + text);
    // Content chooses the address: only web and mail addresses go to the browser.
    if (!Workspace::openableUrl(url)) {
        QLOG(m_logger, LogLevel::warning, "userContentController(_:didReceive:)",
             QStringLiteral("Link not opened: only http and https addresses and mail to plain addresses open: ") +
                 text);
        return;
    }
    // Captures the parsed url rather than the text, so the address that opens is the very one that
    // was checked.
    QTimer::singleShot(0, this, [this, url] { m_workspace.openUrl(url); });
}

void HTMLStringViewCoordinator::injectionFailed(const QString& error)
{
    QLOG(m_logger, LogLevel::debug, "inject(_:into:)", QStringLiteral("JavaScript injection error: ") + error);
}
