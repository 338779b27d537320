/*
 * Carries JSON objects as lines over a QIODevice: send writes one, and readyRead drives readLines,
 * which emits one signal for each completed line.
 */
#include "ui/HtmlHostChannel.h"

#include <QIODevice>
#include <QJsonDocument>

HtmlHostChannel::HtmlHostChannel(QIODevice* device, QObject* parent, qint64 waitingLimit)
    : QObject(parent)
    , m_device(device)
    , m_waitingLimit(waitingLimit)
{
    connect(m_device, &QIODevice::readyRead, this, &HtmlHostChannel::readLines);
}

bool HtmlHostChannel::send(const QJsonObject& message)
{
    // Compact JSON escapes line breaks inside strings: the message stays one line.
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    // A message is taken whole or not at all. With a limit of 100 and 90 bytes waiting, a line of
    // 10 bytes is taken and one of 11 is not.
    if (m_device->bytesToWrite() + line.size() > m_waitingLimit) {
        return false;
    }
    m_device->write(line);
    return true;
}

void HtmlHostChannel::readLines()
{
    // What arrived may end in the middle of a line; m_reader keeps that part until later bytes
    // complete it.
    const QList<HtmlHostLineReader::Line> lines = m_reader.read(m_device->readAll());
    for (const HtmlHostLineReader::Line& line : lines) {
        if (const auto* message = std::get_if<QJsonObject>(&line)) {
            Q_EMIT received(*message);
        } else {
            Q_EMIT unreadable(std::get<QString>(line));
        }
    }
}
