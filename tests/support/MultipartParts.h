#pragma once

#include "FakeBackend.h"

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
