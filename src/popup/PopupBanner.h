#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class Logger;
class QLabel;
class ResourceManager;
class Workspace;

// A warning line of the popup (red for errors, yellow for warnings): a triangle and the message,
// written in Markdown, on a faint band of the same colour. Raw HTML in the message stays text,
// images are never loaded and links open in the browser (web and mail addresses only).
class PopupBanner : public QWidget {
    Q_OBJECT
public:
    PopupBanner(const QColor& color, Workspace& workspace, ResourceManager& resources, Logger& logger,
                QWidget* parent = nullptr);

    // None hides the banner.
    void setMessage(const std::optional<QString>& markdown);
    QString text() const;

    // The message as the label's rich text.
    static QString messageHtml(const QString& markdown);

private:
    Workspace& m_workspace;
    Logger& m_logger;
    QLabel* m_label;
};
