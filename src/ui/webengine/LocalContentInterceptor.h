#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Lets the pages load only what comes with the application (qrc:), inside the content itself
// (data:) or from the pictures it measured (PictureShelf): nothing leaves the machine, whatever
// the content asks for.
class LocalContentInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
