#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The context files picked for the next request, carried over when the session's files change:
// new files are picked at once, files that left are dropped, and a file the user unpicked stays
// unpicked while it is still there.
struct ContextSelection {
    QSet<QString> selected;
    qsizetype added = 0;
    qsizetype removed = 0;

    static ContextSelection updated(const QStringList& oldPaths, const QSet<QString>& selected,
                                    const QStringList& newPaths);
};
