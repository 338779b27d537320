/*
 * Decides in two stages whether several spreadsheet cells are selected. isCandidate first looks at
 * the application's identifier and the browser address, without touching the application; only a
 * candidate is then made to copy, and the HTML from that copy is searched for table markup.
 */
#include "SpreadsheetProbe.h"

#include "AccessibilityInfo.h"

#include "platform/ApplicationTables.h"

namespace {

const QStringList kHtmlTableMarkers = {QStringLiteral("<tr"), QStringLiteral("<td")};

} // namespace

SpreadsheetProbe::SpreadsheetProbe(SyntheticCopy& copy, QString spreadsheetURLPrefix, Logger& logger)
    : m_copy(copy)
    , m_spreadsheetURLPrefix(std::move(spreadsheetURLPrefix))
    , m_logger(logger)
{
}

QCoro::Task<bool> SpreadsheetProbe::isTableAppWithMultipleSelection(RunningApplication application,
                                                                    WindowInfo windowInfo)
{
    // This test must stay ahead of the copy, which presses keys in the user's application and
    // changes the clipboard for a moment.
    if (!isCandidate(application, windowInfo)) {
        QLOG(m_logger, LogLevel::debug, "isTableAppWithMultipleSelection(app:windowInfo:)",
             QStringLiteral("🤖 Not a relevant app"));
        co_return false;
    }
    const std::optional<KeyAction> chord = KeyAction::copyChord(application.bundleIdentifier);
    if (!chord) {
        co_return false;
    }
    const SyntheticCopy::Outcome outcome = co_await m_copy.copy(*chord);
    // When the keys could not be sent the two counts are equal, so changed() is false and the
    // answer is no. A copy without HTML is searched as an empty string, which holds no marker.
    co_return outcome.changed() && holdsHtmlTable(outcome.html.value_or(QString()));
}

bool SpreadsheetProbe::isCandidate(const RunningApplication& application, const WindowInfo& windowInfo)
{
    bool candidate = false;
    if (application.bundleIdentifier &&
        ApplicationTables::spreadsheetIdentifiers().contains(*application.bundleIdentifier)) {
        QLOG(m_logger, LogLevel::debug, "isTableAppWithMultipleSelection(app:windowInfo:)",
             QStringLiteral("🤖 Excel application detected"));
        candidate = true;
    }
    const QVariant accessibility = windowInfo.value(WindowInfoKey::accessibilityData);
    const QVariant url = accessibility.toMap().value(AccessibilityInfoKey::browserURL);
    // toMap() gives an empty map for a value that is no map, so the lookup above is harmless; the
    // type tests then let only a string from a real map through.
    if (accessibility.typeId() == QMetaType::QVariantMap && url.typeId() == QMetaType::QString) {
        const QString address = url.toString();
        QLOG(m_logger, LogLevel::debug, "isTableAppWithMultipleSelection(app:windowInfo:)",
             QStringLiteral("🤖 Browser URL from accessibility: ") + address);
        // An unset prefix would be found in every address.
        if (!m_spreadsheetURLPrefix.isEmpty() && address.contains(m_spreadsheetURLPrefix)) {
            QLOG(m_logger, LogLevel::debug, "isTableAppWithMultipleSelection(app:windowInfo:)",
                 QStringLiteral("🤖 Web spreadsheet URL detected"));
            candidate = true;
        }
    }
    return candidate;
}

// Copied cells arrive as an HTML table; a single cell copies without one.
bool SpreadsheetProbe::holdsHtmlTable(const QString& html)
{
    // Both markers must occur, in lower case. They are left unclosed so that tags with attributes
    // match too, such as <td style="...">.
    return std::all_of(kHtmlTableMarkers.cbegin(), kHtmlTableMarkers.cend(),
                       [&](const QString& marker) { return html.contains(marker); });
}
