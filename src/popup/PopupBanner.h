#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class ResourceManager;

// A warning line of the popup (red for errors, yellow for warnings): a triangle and the message
// on a faint band of the same colour. The message is plain text: what the backend sends is shown
// as written, never read as markup.
class PopupBanner : public QWidget {
    Q_OBJECT
public:
    PopupBanner(const QColor& color, ResourceManager& resources, QWidget* parent = nullptr);

    // None hides the banner.
    void setMessage(const std::optional<QString>& message);
    QString text() const;

private:
    QLabel* m_label;
};
