#pragma once

class QWebEngineProfile;

// The one profile every view's page belongs to, kept in memory only, with no cache, no
// downloads and no loads from outside the application. It is made with the first page after a
// start or a release; releasing it when no page is left ends the engine's page processes.
class SharedProfile {
public:
    // The profile for a new page, which counts until pageGone().
    static QWebEngineProfile* forNewPage();
    static void pageGone();
    // Deletes the profile unless a page still belongs to it; whether none is left.
    static bool release();
};
