#pragma once

#include "FakeBackend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

// The parts of a recorded multipart request, each as "name=value" ("screenshot=<N bytes png>" for
// a file part), in the order they were sent; "malformed" for a body that breaks the layout.
inline QStringList multipartParts(const FakeBackend::Request& request)
{
    const std::optional<QList<FakeBackend::FormPart>> parts = request.formParts();
    if (!parts) {
        return {QStringLiteral("malformed")};
    }
    QStringList texts;
    for (const FakeBackend::FormPart& part : *parts) {
        texts << QString::fromUtf8(part.name) + QLatin1Char('=') +
                     (part.fileName.isEmpty() ? QString::fromUtf8(part.value)
                                              : QStringLiteral("<%1 bytes png>").arg(part.value.size()));
    }
    return texts;
}

// A capture's upload as the backend received it: its form parts by name.
struct ReceivedUpload {
    QMap<QByteArray, FakeBackend::FormPart> parts;

    explicit ReceivedUpload(const FakeBackend::Request& request)
    {
        for (const FakeBackend::FormPart& part : request.formParts().value_or(QList<FakeBackend::FormPart>())) {
            parts.insert(part.name, part);
        }
    }

    QString text(const QByteArray& name) const { return QString::fromUtf8(parts.value(name).value); }
    QJsonObject metadata() const { return QJsonDocument::fromJson(parts.value("metadata").value).object(); }
    // The "window_info" record, which the metadata carries as JSON text.
    QJsonObject windowInfo() const
    {
        return QJsonDocument::fromJson(metadata().value(QStringLiteral("window_info")).toString().toUtf8()).object();
    }
};
