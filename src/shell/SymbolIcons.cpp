/*
 * Translates a menu symbol's name into a freedesktop icon name through a fixed table, then has Qt
 * look that icon up in the current theme.
 */
#include "SymbolIcons.h"

#include <QHash>

namespace SymbolIcons {

QIcon icon(const QString& symbol)
{
    // The freedesktop icon names nearest to each symbol's meaning.
    static const QHash<QString, QString> themeNames{
        {QStringLiteral("person.fill.questionmark"), QStringLiteral("dialog-password")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("book"), QStringLiteral("help-contents")},
        {QStringLiteral("sparkles"), QStringLiteral("help-about")},
        {QStringLiteral("safari"), QStringLiteral("internet-web-browser")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("view-list-text")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("doc.text.below.ecg"), QStringLiteral("edit-paste")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("tools-wizard")},
        {QStringLiteral("trash"), QStringLiteral("edit-clear")},
    };
    // A symbol outside the table, the empty one included, yields an empty name and so a null icon.
    // A new menu symbol therefore needs an entry above before it can show an image.
    const QString name = themeNames.value(symbol);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

} // namespace SymbolIcons
