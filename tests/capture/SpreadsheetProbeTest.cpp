/*
 * Runs isTableAppWithMultipleSelection over a table of applications, window infos and copied
 * contents, with the clipboard and keyboard of the shared fixture standing in for the desktop. For
 * each row the clipboard is filled and the counters reset before the call. Afterwards the answer,
 * the clipboard, the key events and the number of whole reads are compared with the row. The log
 * is looked at once, after the last row, so its lines may come from different rows.
 */
#include "CaptureFixture.h"

#include <QCoro/QCoroTask>

namespace {

// Two formats, one of them binary, so a probe that put back the plain text alone would fail the
// comparison.
const PasteboardSnapshot kUsersClipboard{{
    {QStringLiteral("text/plain"), QByteArray("earlier text")},
    {QStringLiteral("image/png"), QByteArray("\x89PNG-image-bytes", 16)},
}};

PasteboardSnapshot copiedHtml(const char* html)
{
    return PasteboardSnapshot{
        {{QStringLiteral("text/plain"), QByteArray("1\t2")}, {QStringLiteral("text/html"), QByteArray(html)}}};
}

WindowInfo browserOn(const QString& url)
{
    return WindowInfo{{QStringLiteral("accessibilityData"), QVariantMap{{QStringLiteral("browser_url"), url}}}};
}

using SpreadsheetProbeTest = CaptureFixture;

} // namespace

TEST_F(SpreadsheetProbeTest, CandidatesCopyAndLookForAnHtmlTable)
{
    const RunningApplication calc = application(5, QStringLiteral("Calc"), QStringLiteral("libreoffice-calc"));
    const RunningApplication excel = application(5, QStringLiteral("Excel"), QStringLiteral("com.microsoft.Excel"));
    const RunningApplication browser = application(6, QStringLiteral("Browser"), QStringLiteral("firefox"));
    // The spreadsheet address sits in the query of another host's address, and its row still
    // expects true: the match is not tied to the host.
    const WindowInfo sheetPage =
        browserOn(QStringLiteral("https://x.example/?next=https://sheets.example.com/spreadsheets/d/1"));
    struct Case {
        const char* name;
        RunningApplication application;
        WindowInfo info;
        std::optional<PasteboardSnapshot> copied; // absent: the application copies nothing
        // Separate from keysSent because a probe can send the copy keys and still answer false, as
        // for a single cell.
        bool expected;
        bool keysSent;
    };
    // The HTML markers are case-sensitive and a cell without a row is not enough: "<td>1</td>" and
    // "<TR><TD>" both give false. Where no keys are expected, the row still offers matching HTML,
    // so the false has to come from the application or the address.
    const Case cases[] = {
        {"calc, several cells", calc, {}, copiedHtml("<table><tr><td>1</td><td>2</td></tr></table>"), true, true},
        {"excel, several cells", excel, {}, copiedHtml("<tr><td>1</td></tr>"), true, true},
        {"single cell", calc, {}, copiedHtml("<td>1</td>"), false, true},
        {"capital markers", calc, {}, copiedHtml("<TR><TD>1</TD></TR>"), false, true},
        {"web spreadsheet", browser, sheetPage, copiedHtml("<tr><td>1</td></tr>"), true, true},
        {"other page", browser, browserOn(QStringLiteral("https://example.com/tr/td")), copiedHtml("<tr><td>"), false,
         false},
        {"lower-case excel",
         application(5, QStringLiteral("x"), QStringLiteral("com.microsoft.EXCEL")),
         {},
         copiedHtml("<tr><td>"),
         false,
         false},
        {"copies nothing", calc, {}, std::nullopt, false, true},
        {"copy empties the clipboard", calc, {}, PasteboardSnapshot(), false, true},
    };
    for (const Case& c : cases) {
        pasteboard.copyFromOtherApplication(kUsersClipboard);
        // Reset after the clipboard is filled, so that the counts below belong to the probe.
        pasteboard.snapshots = 0;
        keyboard.events.clear();
        keyboard.selection = c.copied;

        EXPECT_EQ(QCoro::waitFor(manager.isTableAppWithMultipleSelection(c.application, c.info)), c.expected) << c.name;
        EXPECT_EQ(pasteboard.content.formats, kUsersClipboard.formats) << c.name << ": the clipboard is as it was";
        EXPECT_EQ(!keyboard.events.isEmpty(), c.keysSent) << c.name;
        // Only the user's contents are read whole; of the copy, only its HTML.
        EXPECT_EQ(pasteboard.snapshots, c.keysSent ? 1 : 0) << c.name;
    }
    EXPECT_TRUE(logged(QStringLiteral("🤖 Not a relevant app")));
    EXPECT_TRUE(logged(QStringLiteral("🤖 Excel application detected")));
    EXPECT_TRUE(logged(QStringLiteral("🤖 Browser URL from accessibility: https://example.com/tr/td")));
}
