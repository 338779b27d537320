/*
 * Decides from an application's name, identifier and address whether it is a spreadsheet, and
 * whether the last answer belongs to another place. The warning compares names first; when they
 * agree, or both are absent, sameNameWarning goes on to addresses and then identifiers. No state
 * is kept, and absent fields count as unknown rather than as errors.
 */
#include "popup/PopupAppInfo.h"

#include "platform/ApplicationTables.h"

#include <QUrl>

namespace {

QString regenerateFor(const std::optional<QString>& last, const std::optional<QString>& current)
{
    const QString unknown = QStringLiteral("unknown app");
    // Both names are filled in by one arg() call, so a "%2" inside the first name is not taken for
    // a placeholder.
    return QStringLiteral("Paste for %1. Regenerate for %2?").arg(last.value_or(unknown), current.value_or(unknown));
}

QString siteOf(const QString& address)
{
    const QString host = QUrl(address).host();
    // An address without a scheme, such as "example.com/a", parses with no host and is shown
    // whole.
    QString site = host.isEmpty() ? address : host;
    return site.remove(QStringLiteral("www."));
}

// The same application by name: a different site in it, or another application under that name.
std::optional<QString> sameNameWarning(const PopupAppInfo& last, const PopupAppInfo& current)
{
    if (last.url && current.url && *last.url != *current.url) {
        return regenerateFor(siteOf(*last.url), siteOf(*current.url));
    }
    // Two absent identifiers compare equal, so nothing known on both sides gives no warning.
    if (last.bundleId == current.bundleId) {
        return std::nullopt;
    }
    return QStringLiteral("Paste for a different app. Regenerate?");
}

} // namespace

bool isSpreadsheetApp(const PopupAppInfo& app, const QString& spreadsheetURLPrefix)
{
    // An empty fragment is in every address; it must never make every browser a spreadsheet.
    if (!spreadsheetURLPrefix.isEmpty() && app.url && app.url->contains(spreadsheetURLPrefix)) {
        return true;
    }
    if (app.bundleId && (*app.bundleId == u"com.apple.iWork.Numbers" ||
                         ApplicationTables::spreadsheetIdentifiers().contains(*app.bundleId))) {
        return true;
    }
    return app.name && (*app.name == u"Microsoft Excel" || *app.name == u"Numbers" ||
                        app.name->contains(QStringLiteral("Google Sheets")));
}

std::optional<QString> regenerateWarning(const QString& mode, bool lastTurnHasResponse,
                                         const PopupAppInfo& lastGenerated, const PopupAppInfo& current)
{
    if (mode == u"Ask" || mode == u"Agent" || !lastTurnHasResponse) {
        return std::nullopt;
    }
    if (lastGenerated.name) {
        // An absent current name differs from a present one, and the message then says "unknown
        // app".
        if (current.name != lastGenerated.name) {
            return regenerateFor(lastGenerated.name, current.name);
        }
        return sameNameWarning(lastGenerated, current);
    }
    // With no fact about the last application there is nothing to compare.
    if (!lastGenerated.bundleId && !lastGenerated.url) {
        return std::nullopt;
    }
    if (current.name) {
        return regenerateFor(std::nullopt, current.name);
    }
    return sameNameWarning(lastGenerated, current);
}
