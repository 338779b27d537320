#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>

class ResourceManager;

// One pill of the popup's context row: an optional symbol, a short text and, where it can be
// removed, a small close button, on a faint rounded band of the pill's colour.
class ContextPill : public QFrame {
    Q_OBJECT
public:
    ContextPill(ResourceManager& resources, const QString& symbol, const QString& text, const QColor& color,
                double bandOpacity, std::function<void()> onClose, QWidget* parent = nullptr);

    QString text() const { return m_text; }

private:
    QString m_text;
};
