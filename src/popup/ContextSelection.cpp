/*
 * Compares the old and new file lists as sets, so order and duplicates do not matter.
 */
#include "popup/ContextSelection.h"

ContextSelection ContextSelection::updated(const QStringList& oldPaths, const QSet<QString>& selected,
                                           const QStringList& newPaths)
{
    const QSet<QString> before(oldPaths.cbegin(), oldPaths.cend());
    const QSet<QString> after(newPaths.cbegin(), newPaths.cend());
    const QSet<QString> added = after - before;
    // With a and b before, only a picked, and b and c after, the result is c alone, one added and
    // one removed.
    const QSet<QString> removed = before - after;
    return {(selected - removed) | added, added.size(), removed.size()};
}
