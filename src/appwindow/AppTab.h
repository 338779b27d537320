#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// The tabs of the main window's sidebar, in sidebar order.
enum class AppTab { about, onboarding, permissions, resources };
Q_DECLARE_METATYPE(AppTab)

namespace AppTabs {

QList<AppTab> allCases();
// What the sidebar shows: "About", "Onboarding", "Permissions", "Resources".
QString rawValue(AppTab tab);
// What log lines show: "about", "permissions", ...
QString caseName(AppTab tab);
// Exactly one of the raw values (case included); none for anything else.
std::optional<AppTab> fromRawValue(const QString& text);

} // namespace AppTabs
