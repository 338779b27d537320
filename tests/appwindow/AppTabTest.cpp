/*
 * Pins down how tabs turn into text and back: parsing takes the exact raw value, while log lines
 * use a separate lower-case name.
 */
#include "appwindow/AppTab.h"

#include <gtest/gtest.h>

TEST(AppTabTest, MadeOnlyFromItsExactRawValue)
{
    // Another case, a trailing space and an empty string each give no tab, not the nearest match.
    const std::pair<QString, std::optional<AppTab>> cases[] = {
        {QStringLiteral("About"), AppTab::about},
        {QStringLiteral("Onboarding"), AppTab::onboarding},
        {QStringLiteral("Permissions"), AppTab::permissions},
        {QStringLiteral("Resources"), AppTab::resources},
        {QStringLiteral("permissions"), std::nullopt},
        {QStringLiteral("Permissions "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [text, tab] : cases) {
        EXPECT_EQ(AppTabs::fromRawValue(text), tab) << text.toStdString();
    }
}

TEST(AppTabTest, LogLinesNameTheCase)
{
    EXPECT_EQ(AppTabs::caseName(AppTab::permissions), QStringLiteral("permissions"));
    EXPECT_EQ(AppTabs::rawValue(AppTab::permissions), QStringLiteral("Permissions"));
}
