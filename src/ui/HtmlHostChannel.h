#pragma once

#include "ui/HtmlHostLineReader.h"

#include <QJsonObject>
#include <QObject>

class QIODevice;

// The private line between the application and its HTML host process: one JSON object per line,
// each way. A line that is not one JSON object is dropped and reported; the lines after it are
// read as usual. What waits to be written is bounded: a far end that stops reading cannot make
// this one hold more than the limit.
class HtmlHostChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWaitingLimit = 32 * 1024 * 1024;

    // Reads and writes `device`, which stays the caller's.
    explicit HtmlHostChannel(QIODevice* device, QObject* parent = nullptr, qint64 waitingLimit = kWaitingLimit);

    // Whether the message was taken: it is not when what waits for the far end would pass the
    // limit.
    bool send(const QJsonObject& message);

Q_SIGNALS:
    void received(const QJsonObject& message);
    // A line that was dropped, with why.
    void unreadable(const QString& reason);

private:
    void readLines();

    QIODevice* m_device;
    qint64 m_waitingLimit;
    HtmlHostLineReader m_reader;
};
