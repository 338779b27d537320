#pragma once

#include "FakeBackend.h"

#include <QStringList>

// The parts of a recorded multipart request, each as "name=value" ("screenshot=<N bytes png>" for
// the file part), in the order they were sent. A body that breaks the layout gives "malformed".
inline QStringList multipartParts(const FakeBackend::Request& request)
{
    const QByteArray contentType = request.header("Content-Type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    const QByteArray delimiter = "--" + contentType.mid(prefix.size());
    const QByteArray closing = delimiter + "--\r\n";
    if (!contentType.startsWith(prefix) || !request.body.endsWith(closing)) {
        return {QStringLiteral("malformed")};
    }
    // Split on the delimiter lines only: values may hold line breaks of their own.
    const QByteArray body = request.body.chopped(closing.size());
    const QByteArray opening = delimiter + "\r\n";
    const QByteArray separator = "\r\n" + opening;
    QStringList parts;
    qsizetype at = 0;
    while (at < body.size()) {
        if (!body.mid(at).startsWith(opening)) {
            return {QStringLiteral("malformed")};
        }
        at += opening.size();
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf(separator, headEnd);
        const qsizetype valueEnd = next < 0 ? body.size() - 2 : next;
        const QByteArray head = body.mid(at, headEnd - at);
        const QByteArray value = body.mid(headEnd + 4, valueEnd - headEnd - 4);
        const qsizetype nameStart = head.indexOf("name=\"") + 6;
        const QByteArray name = head.mid(nameStart, head.indexOf('"', nameStart) - nameStart);
        if (head.contains("filename=")) {
            parts << QString::fromUtf8(name) + QStringLiteral("=<%1 bytes png>").arg(value.size());
        } else {
            parts << QString::fromUtf8(name + '=' + value);
        }
        at = valueEnd + 2;
    }
    return parts;
}
