#pragma once

#include "ui/HtmlHostChannel.h"
#include "ui/HtmlPageContent.h"

#include <QHash>
#include <QObject>

class WebEngineHtmlView;
class QIODevice;

// The host process's side of the channel: it makes the views the application asks for, each a
// window of its own that the application takes into its widgets, hands them content, keys and
// focus, and reports what their pages say, a click into them and the windows they are in.
class HtmlHost : public QObject {
    Q_OBJECT
public:
    explicit HtmlHost(QIODevice* channel, QObject* parent = nullptr);
    ~HtmlHost() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handle(const QJsonObject& message);
    void make(int id, const QJsonObject& message);
    void close(int id);
    void setContent(int id, WebEngineHtmlView* view, const QJsonObject& message);
    void evaluate(int id, WebEngineHtmlView* view, const QJsonObject& message);
    void sendKey(WebEngineHtmlView* view, const QJsonObject& message);
    void setFocus(WebEngineHtmlView* view, bool in, Qt::FocusReason reason);
    void tell(QLatin1StringView what, int id, QJsonObject message = {});

    HtmlHostChannel m_channel;
    QHash<int, WebEngineHtmlView*> m_views;
    // The newest content each view was given.
    QHash<int, qint64> m_sequences;
    // What each view's page is to show: the updates received, put together.
    QHash<int, HtmlPageContent> m_contents;
};
