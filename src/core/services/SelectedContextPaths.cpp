/*
 * Serialises the path set once and uses that same text for the form part and the debug log line.
 */
#include "SelectedContextPaths.h"

#include "APICall.h"
#include "MultipartBody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

void appendSelectedContextPaths(MultipartBody& body, const QSet<QString>& paths, const APICall& call)
{
    // QSet iterates in no fixed order, hence the list that can be sorted.
    QStringList sorted(paths.begin(), paths.end());
    std::sort(sorted.begin(), sorted.end());
    const QString json =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact));
    body.appendText(QStringLiteral("selected_context_paths_json"), json);
    call.log(LogLevel::debug, QStringLiteral("📤 Selected Context Paths JSON: ") + json);
}
