/*
 * Builds a small rounded label from up to three parts in a row: an icon, a text and a close
 * button, each made only when its symbol, text or handler is given. One colour serves the icon and
 * the text and, made translucent, the band behind them.
 */
#include "popup/ContextPill.h"

#include "ui/SpellbookIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ContextPill::ContextPill(ResourceManager& resources, const QString& symbol, const QString& text, const QColor& color,
                         double bandOpacity, std::function<void()> onClose, QWidget* parent)
    : QFrame(parent)
    , m_text(text)
{
    // The style sheet's #pill selector matches this name, which keeps the band off the labels
    // inside, themselves frames.
    setObjectName(QStringLiteral("pill"));
    QColor band = color;
    band.setAlphaF(bandOpacity);
    setStyleSheet(QStringLiteral("#pill { background: %1; border-radius: 4px; } QLabel { color: %2; }")
                      .arg(band.name(QColor::HexArgb), color.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(4);
    QFont caption2 = font();
    caption2.setPointSizeF(caption2.pointSizeF() * 0.8);
    if (!symbol.isEmpty()) {
        // Made without a parent, as are the other parts; adding it to the layout makes the pill
        // its owner.
        auto* icon = new QLabel;
        icon->setPixmap(SpellbookIcon::pixmap(resources, symbol, color, 11, devicePixelRatioF()));
        layout->addWidget(icon);
    }
    if (!text.isEmpty()) {
        auto* label = new QLabel(text);
        // A spell's name comes from the backend: shown as written, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setFont(caption2);
        layout->addWidget(label);
    }
    if (onClose) {
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("pillClose"));
        close->setAutoRaise(true);
        QColor tint = palette().color(QPalette::WindowText);
        tint.setAlphaF(0.7);
        close->setIcon(
            QIcon(SpellbookIcon::pixmap(resources, QStringLiteral("popup/xmark"), tint, 8, devicePixelRatioF())));
        close->setIconSize(QSize(8, 8));
        close->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0 2px 0 0; }"));
        // The handler moves into the connection and lives as long as it does, so the parameter
        // must not be used after this.
        connect(close, &QToolButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
        layout->addWidget(close);
    }
}
