#pragma once

#include <QSet>
#include <QString>

class APICall;
class MultipartBody;

// The "selected_context_paths_json" part of both generation requests: the paths as a compact JSON
// array, sorted so the same set always gives the same text; "[]" for an empty set.
void appendSelectedContextPaths(MultipartBody& body, const QSet<QString>& paths, const APICall& call);
