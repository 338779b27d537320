#pragma once

#include <QJsonObject>
#include <QObject>

class QIODevice;

// The private line between the application and its HTML host process: one JSON object per line,
// each way. A line that is not one JSON object is dropped and reported; the lines after it are
// read as usual.
class HtmlHostChannel : public QObject {
    Q_OBJECT
public:
    // Reads and writes `device`, which stays the caller's.
    explicit HtmlHostChannel(QIODevice* device, QObject* parent = nullptr);

    void send(const QJsonObject& message);

Q_SIGNALS:
    void received(const QJsonObject& message);
    // A line that was dropped, with why.
    void unreadable(const QString& reason);

private:
    void readLines();

    QIODevice* m_device;
};
