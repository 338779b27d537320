#pragma once

#include <QString>
#include <QWidget>

class HtmlContentView;
class Workspace;

// Shows an HTML fragment (generated content, possibly shaped by what other applications show)
// inside a fixed page. The page runs none of the fragment's scripts and loads nothing from
// outside; a link never replaces the page: http, https and mailto links open in the user's
// browser through the workspace, anything else is dropped. The web engine is loaded with the
// first view that is made; where it cannot be loaded, the fragment shows as text.
class HTMLStringView : public QWidget {
    Q_OBJECT
public:
    HTMLStringView(const QString& htmlContent, Workspace& workspace, QWidget* parent = nullptr);
    ~HTMLStringView() override;

    const QString& htmlContent() const { return m_htmlContent; }
    void setHtmlContent(const QString& htmlContent);

    // Whether the fragment is rendered by the web engine (rather than shown as text).
    bool isRendered() const { return m_view != nullptr; }
    // Whether any view has loaded the web engine in this process.
    static bool isEngineLoaded();

private:
    QString m_htmlContent;
    // Owned as a child widget.
    HtmlContentView* m_view = nullptr;
    class QPlainTextEdit* m_fallback = nullptr;
};
