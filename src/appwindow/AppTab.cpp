/*
 * Translates tabs to text and back. rawValue holds the only table of names; the log name and the
 * lookup derive from it.
 */
#include "AppTab.h"

namespace AppTabs {

QList<AppTab> allCases()
{
    // fromRawValue searches this list, so a tab left out here could not be found by its name.
    return {AppTab::about, AppTab::onboarding, AppTab::permissions, AppTab::resources};
}

QString rawValue(AppTab tab)
{
    switch (tab) {
    case AppTab::about:
        return QStringLiteral("About");
    case AppTab::onboarding:
        return QStringLiteral("Onboarding");
    case AppTab::permissions:
        return QStringLiteral("Permissions");
    case AppTab::resources:
        return QStringLiteral("Resources");
    }
    return QString();
}

QString caseName(AppTab tab)
{
    return rawValue(tab).toLower();
}

std::optional<AppTab> fromRawValue(const QString& text)
{
    for (AppTab tab : allCases()) {
        if (rawValue(tab) == text) {
            return tab;
        }
    }
    return std::nullopt;
}

} // namespace AppTabs
