/*
 * Reads a file and sorts the outcome into one of five states, keeping the raw bytes when they are
 * not an object so that the caller can save them elsewhere.
 */
#include "ConfigFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Qt's parser refuses a bare value at the top ("5", "\"x\"", "null") although it is valid JSON.
bool isBareJsonValue(const QByteArray& bytes)
{
    // Wrapping turns 5 into [5], one element, which passes. An empty file gives [] and 1,2 gives
    // two elements, so both are refused.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + bytes + ']');
    return wrapped.isArray() && wrapped.array().size() == 1;
}

} // namespace

ConfigFile ConfigFile::read(const QString& path)
{
    ConfigFile file;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        // exists is false for a link whose target is gone. Testing the link itself keeps that case
        // from passing as missing.
        file.state = info.exists() || info.isSymLink() ? State::unreadable : State::missing;
        file.error = source.errorString();
        return file;
    }
    const QByteArray bytes = source.readAll();
    // readAll returns what it got before an error, so without this test a half-read file would be
    // judged as broken JSON.
    if (source.error() != QFileDevice::NoError) {
        file.state = State::unreadable;
        file.error = source.errorString();
        return file;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (document.isObject()) {
        file.state = State::object;
        file.object = document.object();
    } else if (document.isArray() || isBareJsonValue(bytes)) {
        file.state = State::notObject;
        file.bytes = bytes;
    } else {
        file.state = State::unparsable;
        file.bytes = bytes;
        file.error = parseError.errorString();
    }
    return file;
}
