/*
 * Pins down which application identifiers count as which browser, along with the display name, raw
 * value and lookup road of selected kinds.
 */
#include "capture/BrowserKind.h"

#include <gtest/gtest.h>

TEST(BrowserKind, MatchesIdentifiersExactlyWithThisDesktopsCounterparts)
{
    struct Case {
        const char* identifier;
        std::optional<BrowserKind> kind;
    };
    // Several identifiers can lead to one kind, as firefox-esr and org.mozilla.firefox do, so
    // turning an identifier into a kind and back need not return the same text. Letter case
    // decides: Google-chrome matches, GOOGLE-CHROME does not.
    const Case cases[] = {
        {"com.google.Chrome", BrowserKind::chrome},
        {"com.google.chrome", std::nullopt},
        {"company.thebrowser.dia", BrowserKind::arcDia},
        {"org.mozilla.firefox", BrowserKind::firefox},
        {"firefox-esr", BrowserKind::firefox},
        {"Google-chrome", BrowserKind::chrome},
        {"GOOGLE-CHROME", std::nullopt},
        {"chromium", BrowserKind::chromium},
        {"vivaldi-stable", BrowserKind::vivaldi},
        {"org.gnome.Terminal", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserKinds::fromRawValue(QString::fromLatin1(c.identifier)), c.kind) << c.identifier;
    }
}

TEST(BrowserKind, RoadsAndNames)
{
    // Being a known browser does not imply the default road, so callers have to ask for each kind.
    EXPECT_FALSE(BrowserKinds::usesDefaultBrowserRoad(BrowserKind::superhuman));
    EXPECT_TRUE(BrowserKinds::usesDefaultBrowserRoad(BrowserKind::firefoxDeveloperEdition));
    EXPECT_TRUE(BrowserKinds::usesDefaultBrowserRoad(BrowserKind::arcDia));
    EXPECT_EQ(BrowserKinds::displayName(BrowserKind::edgeBeta), QStringLiteral("Edge Beta"));
    EXPECT_EQ(BrowserKinds::rawValue(BrowserKind::thorium), QStringLiteral("org.chromium.Thorium"));
}
