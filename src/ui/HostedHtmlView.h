#pragma once

#include "ui/HtmlContentView.h"

#include <QHash>
#include <QJsonObject>
#include <QWidget>

class HtmlHostProcess;

// An HTML view whose page runs in the HTML host process: the host's window is taken into this
// widget and follows its size and visibility. The display's keyboard focus stays with the
// application's window, so its shortcuts work as anywhere else: this widget takes the keys and
// hands them to the page, and a click into the page gives it the focus. Ctrl+C copies the page's
// selection into this process's clipboard; Tab past the page's last link moves on through this
// window's widgets, Shift+Tab past its first one back.
class HostedHtmlView : public QWidget, public HtmlContentView {
    Q_OBJECT
public:
    using HostLost = std::function<void(const QString& why)>;

    // The host must be running. `hostLost` is called once if the host ends or stops answering
    // while the view lives; the page is gone then.
    HostedHtmlView(HtmlHostProcess& host, const HtmlContentHooks& hooks, HostLost hostLost, QWidget* parent = nullptr);
    ~HostedHtmlView() override;

    QWidget* widget() override { return this; }
    void setContent(const HtmlPageContent& content) override;
    std::optional<HtmlPageContent> pendingContent() const override;
    void evaluate(const QString& script, ScriptResult done) override;

    // One report of the host about this view.
    void handle(const QJsonObject& message);
    void hostLost(const QString& why);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void embed(WId window);
    // Hands the host what changed since the last content it was given, unless that one is still
    // on its way: one content at a time is in the channel, whatever the page's pace.
    void sendContent();
    void sendKey(const class QKeyEvent& key);
    // Puts the page's selection on the clipboard; an empty one leaves the clipboard alone.
    void copySelection();
    void putOnClipboard(const QJsonObject& selection);
    void answerCalls(const QJsonObject& message);

    HtmlHostProcess& m_host;
    const int m_id;
    HtmlContentHooks m_hooks;
    HostLost m_hostLost;
    // What the page has once the content on its way is in, and what it is to show next.
    HtmlPageContent m_sent;
    HtmlPageContent m_wanted;
    bool m_wantedSent = true;
    // The newest content sent; the host names the one that reached the page.
    qint64 m_sequence = 0;
    bool m_onItsWay = false;
    QHash<qint64, ScriptResult> m_calls;
    qint64 m_nextCall = 0;
    bool m_lost = false;
};
