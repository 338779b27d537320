#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QVariantAnimation>

class ResourceManager;

// A plain button of the spell list: an optional symbol (or a small spinner while busy) followed by
// a text that either always shows or fades in while the list says so. It reports the pointer
// entering and leaving; what that shows is the list's business.
class SpellbookButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 200;

    SpellbookButton(const ResourceManager& resources, const QString& symbol, const QString& text,
                    QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    void setSymbolSize(int size);
    // Horizontal padding on each side.
    void setPadding(int leading, int trailing);
    // A text that shows without hovering ("Open Spellbook").
    void setTextAlwaysShown(bool shown);
    // Fades the text in or out.
    void setShowsText(bool shows);
    bool showsText() const { return m_showsText; }
    // The text's opacity now (0 when hidden).
    qreal textOpacity() const { return m_textOpacity; }
    // The spinner in place of the symbol.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool textTakesSpace() const { return m_textAlwaysShown || m_showsText || m_textOpacity > 0; }
    void refreshSymbol();
    void paintSpinner(QPainter& painter, const QRectF& frame) const;

    const ResourceManager& m_resources;
    const QString m_symbol;
    QPixmap m_symbolPixmap;
    QColor m_tint;
    int m_symbolSize = 11;
    int m_leadingPadding = 4;
    int m_trailingPadding = 4;
    bool m_textAlwaysShown = false;
    bool m_showsText = false;
    qreal m_textOpacity = 0;
    QVariantAnimation m_fade;
    bool m_busy = false;
    QVariantAnimation m_spin;
};
