#pragma once

#include <QUrl>

class PageHandOff;

// The web application's tutorials page, reached through the hand-off page so that it learns the
// device: what the Resources tab's "Full Tutorial" card opens.
namespace TutorialsPage {

inline const QString fileName = QStringLiteral("tutorials_redirect.html");

// Opens "/tutorials" under `webapp`. An address that makes no page opens nothing and logs nothing;
// a file that cannot be written logs its ERROR line and opens nothing.
void open(PageHandOff& handOff, const QUrl& webapp);

} // namespace TutorialsPage
