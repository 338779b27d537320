#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Lets the pages load only what comes with the application (qrc:) or inside the content itself
// (data:): nothing leaves the machine, whatever the content asks for.
class LocalContentInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
