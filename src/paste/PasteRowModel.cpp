/*
 * Works out a row's texts, button state and style from the entry, its index and the shortcut's
 * binding. The result is a plain value, so a row must be made again once its entry or index
 * changes.
 */
#include "PasteRowModel.h"

#include "PasteShortcut.h"

namespace {

constexpr qsizetype kTitleLength = 12;

QString rowTitle(const PasteData& entry)
{
    QString title = entry.titlePart;
    if (title == QStringLiteral("unknown")) {
        title = entry.targetApp && entry.targetApp->localizedName ? *entry.targetApp->localizedName
                                                                  : QStringLiteral("unknown");
    }
    // Applies to the fallback name too. Twelve UTF-16 units stay whole; twenty become the first 12
    // plus the dots, or 13 when the twelfth opens a surrogate pair.
    if (title.size() > kTitleLength) {
        // Never half of a character made of two UTF-16 units.
        const qsizetype cut = title.at(kTitleLength - 1).isHighSurrogate() ? kTitleLength + 1 : kTitleLength;
        title = title.left(cut) + QStringLiteral("...");
    }
    return title;
}

} // namespace

PasteRowModel PasteRowModel::make(const PasteData& entry, int index)
{
    PasteRowModel row;
    row.title = rowTitle(entry);
    row.hint = entry.hint.value_or(QStringLiteral("Paste content"));
    row.pasteEnabled = entry.isReady();
    // Readiness is tested before the index, so an unready first row does not offer the shortcut.
    if (!entry.isReady()) {
        row.pasteTitle = QStringLiteral("Processing...");
        row.pasteStyle = PasteStyle::processing;
    } else if (index == 0) {
        row.pasteTitle = QStringLiteral("Paste (%1)").arg(PasteShortcut::binding().displayText());
        row.pasteStyle = PasteStyle::primary;
    } else {
        row.pasteTitle = QStringLiteral("Paste");
        row.pasteStyle = PasteStyle::secondary;
    }
    return row;
}
