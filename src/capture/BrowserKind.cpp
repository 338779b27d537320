/*
 * Turns an application identifier into a BrowserKind and back through one table, in which a
 * browser's row index is its enum value. A lookup tries the identifier as given and then the
 * counterpart ApplicationTables has for it. The way back indexes the same rows directly.
 */
#include "BrowserKind.h"

#include "platform/ApplicationTables.h"

#include <array>

namespace {

struct BrowserRow {
    const char* identifier;
    const char* displayName;
};

// Rows must keep the order of the BrowserKind enumerators, because indexes are cast both ways: Arc
// is row 3 and BrowserKind::arc is 3. A new browser needs an enumerator, a row at the same place
// and a larger array size.
constexpr std::array<BrowserRow, 20> kBrowsers = {{
    {"com.apple.Safari", "Safari"},
    {"com.google.Chrome", "Chrome"},
    {"org.mozilla.firefox", "Firefox"},
    {"company.thebrowser.Browser", "Arc"},
    {"app.zen-browser.zen", "Zen"},
    {"com.microsoft.edgemac", "Edge"},
    {"com.microsoft.edgemac.Beta", "Edge Beta"},
    {"com.sigmaos.sigmaos.macos", "Sigma"},
    {"com.brave.Browser", "Brave"},
    {"org.chromium.Chromium", "Chromium"},
    {"com.superhuman.electron", "Superhuman"},
    {"org.mozilla.firefoxdeveloperedition", "Firefox Developer Edition"},
    {"org.mozilla.nightly", "Firefox Nightly"},
    {"com.apple.SafariTechnologyPreview", "Safari Technology Preview"},
    {"com.vivaldi.Vivaldi", "Vivaldi"},
    {"com.microsoft.edgemac.Dev", "Edge Dev"},
    {"com.google.Chrome.canary", "Chrome Canary"},
    {"net.waterfox.waterfox", "Waterfox"},
    {"org.chromium.Thorium", "Thorium"},
    {"company.thebrowser.dia", "Arc Dia"},
}};

// A position in the enum, not only a name: this is 11, so kinds 11 to 19 take the default-browser
// road and 0 to 10 do not. Inserting or moving an enumerator can change its road.
constexpr auto kFirstDefaultBrowserRoad = BrowserKind::firefoxDeveloperEdition;

std::optional<BrowserKind> tableLookup(const QString& identifier)
{
    for (size_t index = 0; index < kBrowsers.size(); ++index) {
        if (identifier == QLatin1String(kBrowsers[index].identifier)) {
            return static_cast<BrowserKind>(index);
        }
    }
    return std::nullopt;
}

} // namespace

namespace BrowserKinds {

std::optional<BrowserKind> fromRawValue(const QString& applicationIdentifier)
{
    if (auto kind = tableLookup(applicationIdentifier)) {
        return kind;
    }
    if (const auto counterpart = ApplicationTables::browserCounterpart(applicationIdentifier)) {
        // A counterpart the table does not hold gives no kind; it is not mapped a second time.
        return tableLookup(*counterpart);
    }
    return std::nullopt;
}

QString rawValue(BrowserKind kind)
{
    return QString::fromLatin1(kBrowsers[static_cast<size_t>(kind)].identifier);
}

QString displayName(BrowserKind kind)
{
    return QString::fromLatin1(kBrowsers[static_cast<size_t>(kind)].displayName);
}

bool usesDefaultBrowserRoad(BrowserKind kind)
{
    return static_cast<int>(kind) >= static_cast<int>(kFirstDefaultBrowserRoad);
}

} // namespace BrowserKinds
