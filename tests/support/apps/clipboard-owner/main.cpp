#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSocketNotifier>
#include <QThread>
#include <cstdio>
#include <unistd.h>

// clipboard-owner: reads commands from standard input, one a line, and answers on standard output.
//   copy FORMAT BASE64 [FORMAT BASE64 ...]  owns the clipboard with these formats; answers "copied"
//   copy-stalling MS FORMAT BASE64 [...]     the same, but each request for data blocks it for MS
//   copy-image WIDTH HEIGHT                  owns it with a red image; answers "copied"
//   read                                     answers "clipboard " + a JSON object of format: base64
// It prints "ready" once it listens.
namespace {

void answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// An owner that lists its formats but hangs when asked for their data.
class StallingMimeData : public QMimeData {
public:
    explicit StallingMimeData(int stallMilliseconds)
        : m_stall(stallMilliseconds)
    {
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        QThread::msleep(ulong(m_stall));
        return QMimeData::retrieveData(format, type);
    }

private:
    int m_stall;
};

void copyFormats(QMimeData* data, const QList<QByteArray>& words, qsizetype first)
{
    for (qsizetype i = first; i + 1 < words.size(); i += 2) {
        data->setData(QString::fromLatin1(words[i]), QByteArray::fromBase64(words[i + 1]));
    }
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    answer("copied");
}

void run(const QList<QByteArray>& words)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (words.value(0) == "copy") {
        copyFormats(new QMimeData, words, 1);
    } else if (words.value(0) == "copy-stalling") {
        copyFormats(new StallingMimeData(words.value(1).toInt()), words, 2);
    } else if (words.value(0) == "copy-image") {
        QImage image(words.value(1).toInt(), words.value(2).toInt(), QImage::Format_RGB32);
        image.fill(Qt::red);
        clipboard->setImage(image, QClipboard::Clipboard);
        answer("copied");
    } else if (words.value(0) == "read") {
        QJsonObject formats;
        if (const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard)) {
            for (const QString& format : data->formats()) {
                formats[format] = QString::fromLatin1(data->data(format).toBase64());
            }
        }
        answer("clipboard " + QJsonDocument(formats).toJson(QJsonDocument::Compact));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QGuiApplication::quit();
            return;
        }
        pending.append(buffer, count);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            run(pending.left(end).trimmed().split(' '));
            pending.remove(0, end + 1);
        }
    });
    answer("ready");
    return app.exec();
}
