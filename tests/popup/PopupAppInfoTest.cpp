/*
 * Checks two decisions taken from what is known about an application: whether isSpreadsheetApp
 * counts it as a spreadsheet, and which text regenerateWarning gives when an answer made for one
 * place would be made again for another. Both tests walk a table of labelled rows and compare the
 * function's result with the row's expectation. The rows share no state, so their order does not
 * matter and a new rule can be covered by adding a row.
 */
#include "popup/PopupAppInfo.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A short name for an absent value. It stands for a missing name, identifier or address in the
// tables, and for the expected result when there should be no warning.
const std::nullopt_t none = std::nullopt;

// Fills the three fields in the order name, identifier, address. The last two default to absent,
// so app(QStringLiteral("Mail")) knows only a name, while app(none) knows nothing at all.
PopupAppInfo app(std::optional<QString> name, std::optional<QString> bundleId = none, std::optional<QString> url = none)
{
    return {std::move(name), std::move(bundleId), std::move(url)};
}

} // namespace

TEST(PopupAppInfo, SpreadsheetsByIdentifierNameOrDocumentAddress)
{
    const QString prefix = QStringLiteral("sheets.example.com/spreadsheets/");
    struct Case {
        const char* label;
        PopupAppInfo app;
        QString prefix;
        bool spreadsheet;
    };
    // One match is enough: the Numbers row has only an identifier, and the Firefox document row
    // matches by its address alone. Names are case-sensitive, so "Microsoft Excel" counts and
    // "microsoft excel" does not, but Google Sheets may stand inside a longer title. The row with
    // no prefix matters because Qt finds an empty string inside every string, so an unset prefix
    // must not turn ordinary pages into spreadsheets.
    const Case cases[] = {
        {"Numbers", app(none, QStringLiteral("com.apple.iWork.Numbers")), prefix, true},
        {"Excel by identifier", app(none, QStringLiteral("com.microsoft.Excel")), prefix, true},
        {"Calc on this desktop", app(QStringLiteral("LibreOffice"), QStringLiteral("libreoffice-calc")), prefix, true},
        {"Excel by name", app(QStringLiteral("Microsoft Excel")), prefix, true},
        {"names match exactly", app(QStringLiteral("microsoft excel")), prefix, false},
        {"Numbers by name", app(QStringLiteral("Numbers")), prefix, true},
        {"a name holding Google Sheets", app(QStringLiteral("Budget - Google Sheets")), prefix, true},
        {"a name only like Numbers", app(QStringLiteral("numbers")), prefix, false},
        {"web document",
         app(QStringLiteral("Firefox"), QStringLiteral("firefox"),
             QStringLiteral("https://sheets.example.com/spreadsheets/d/1")),
         prefix, true},
        {"other page", app(QStringLiteral("Firefox"), QStringLiteral("firefox"), QStringLiteral("https://e.com")),
         prefix, false},
        {"no prefix set", app(QStringLiteral("Firefox"), QStringLiteral("firefox"), QStringLiteral("https://e.com")),
         QString(), false},
        {"nothing known", app(none), prefix, false},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label
        // tells which row it was.
        EXPECT_EQ(isSpreadsheetApp(c.app, c.prefix), c.spreadsheet) << c.label;
    }
}

TEST(PopupAppInfo, RegenerateWarningNamesWhereTheAnswerWasMadeAndWhereItWouldGo)
{
    const QString firefox = QStringLiteral("Firefox");
    struct Case {
        const char* label;
        QString mode;
        bool answered;
        PopupAppInfo last;
        PopupAppInfo current;
        // An absent value means that regenerating needs no question.
        std::optional<QString> warning;
    };
    const Case cases[] = {
        {"chat modes never warn", QStringLiteral("Ask"), true, app(QStringLiteral("A")), app(QStringLiteral("B")),
         none},
        {"agent mode never warns", QStringLiteral("Agent"), true, app(QStringLiteral("A")), app(QStringLiteral("B")),
         none},
        {"nothing answered yet", QStringLiteral("Write"), false, app(QStringLiteral("A")), app(QStringLiteral("B")),
         none},
        {"another application", QStringLiteral("Write"), true, app(QStringLiteral("Mail")),
         app(QStringLiteral("Notes")), QStringLiteral("Paste for Mail. Regenerate for Notes?")},
        {"no application now", QStringLiteral("Write"), true, app(QStringLiteral("Mail")), app(none),
         QStringLiteral("Paste for Mail. Regenerate for unknown app?")},
        {"unknown before, named now", QStringLiteral("Write"), true, app(none, QStringLiteral("x.y")),
         app(QStringLiteral("Notes")), QStringLiteral("Paste for unknown app. Regenerate for Notes?")},
        {"nothing known before", QStringLiteral("Write"), true, app(none), app(QStringLiteral("Notes")), none},
        {"another site in the same browser", QStringLiteral("Write"), true,
         app(firefox, QStringLiteral("firefox"), QStringLiteral("https://www.one.com/a")),
         app(firefox, QStringLiteral("firefox"), QStringLiteral("https://two.org/b")),
         QStringLiteral("Paste for one.com. Regenerate for two.org?")},
        {"an address that does not parse stays whole", QStringLiteral("Write"), true,
         app(firefox, none, QStringLiteral("www.a b")), app(firefox, none, QStringLiteral("https://b.com")),
         QStringLiteral("Paste for a b. Regenerate for b.com?")},
        {"same place", QStringLiteral("Write"), true,
         app(firefox, QStringLiteral("firefox"), QStringLiteral("https://a.com")),
         app(firefox, QStringLiteral("firefox"), QStringLiteral("https://a.com")), none},
        {"same name, other application", QStringLiteral("Write"), true,
         app(QStringLiteral("Editor"), QStringLiteral("e.one")), app(QStringLiteral("Editor"), QStringLiteral("e.two")),
         QStringLiteral("Paste for a different app. Regenerate?")},
        {"unnamed, other identifier", QStringLiteral("Write"), true, app(none, QStringLiteral("e.one")),
         app(none, QStringLiteral("e.two")), QStringLiteral("Paste for a different app. Regenerate?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(regenerateWarning(c.mode, c.answered, c.last, c.current), c.warning) << c.label;
    }
}
