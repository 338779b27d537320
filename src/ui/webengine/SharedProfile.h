#pragma once

class PictureShelf;
class QWebEngineProfile;

// The one profile every view's page belongs to, kept in memory only, with no cache, no
// downloads and no loads from outside the application. It lives as long as the host process.
class SharedProfile {
public:
    static QWebEngineProfile* profile();
    // The pictures the profile's pages may load.
    static PictureShelf& pictures();
};
