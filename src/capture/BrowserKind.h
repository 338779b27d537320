#pragma once

#include <QString>
#include <optional>

// The web browsers whose page address the accessibility reader reports. The raw value is the
// browser's application identifier, matched exactly, letter case included; this desktop's browsers
// count as their counterparts in this table.
enum class BrowserKind {
    safari,
    chrome,
    firefox,
    arc,
    zen,
    edge,
    edgeBeta,
    sigma,
    brave,
    chromium,
    superhuman,
    firefoxDeveloperEdition,
    firefoxNightly,
    safariTechnologyPreview,
    vivaldi,
    edgeDev,
    chromeCanary,
    waterfox,
    thorium,
    arcDia,
};

namespace BrowserKinds {

std::optional<BrowserKind> fromRawValue(const QString& applicationIdentifier);
QString rawValue(BrowserKind kind);
QString displayName(BrowserKind kind);
// Whether the address is read through the default-browser road (which reads it the same way).
bool usesDefaultBrowserRoad(BrowserKind kind);

} // namespace BrowserKinds
