#include "ui/HtmlHostChannel.h"

#include <QIODevice>
#include <QJsonDocument>

HtmlHostChannel::HtmlHostChannel(QIODevice* device, QObject* parent)
    : QObject(parent)
    , m_device(device)
{
    connect(m_device, &QIODevice::readyRead, this, &HtmlHostChannel::readLines);
}

void HtmlHostChannel::send(const QJsonObject& message)
{
    // Compact JSON escapes line breaks inside strings: the message stays one line.
    m_device->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void HtmlHostChannel::readLines()
{
    while (m_device->canReadLine()) {
        const QByteArray line = m_device->readLine();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (!document.isObject()) {
            Q_EMIT unreadable(error.error != QJsonParseError::NoError ? error.errorString()
                                                                      : QStringLiteral("not a JSON object"));
            continue;
        }
        Q_EMIT received(document.object());
    }
}
