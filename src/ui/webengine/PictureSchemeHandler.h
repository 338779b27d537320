#pragma once

#include <QWebEngineUrlSchemeHandler>

class PictureShelf;

// Serves the pages the pictures on the shelf, and nothing else.
class PictureSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    // Makes the shelf's scheme known to the engine, which must be before it starts.
    static void registerScheme();

    PictureSchemeHandler(const PictureShelf& shelf, QObject* parent);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const PictureShelf& m_shelf;
};
