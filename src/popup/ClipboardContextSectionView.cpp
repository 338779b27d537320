/*
 * Shows the view model's context paths as a row of tiles and keeps the row in step through two
 * signals: a change of paths rebuilds it, a change of selection only marks the tiles anew. Clicks
 * on a tile or a pick button go to the view model, whose selection is what the tiles are set from.
 * The hash finds a tile by its path, while the layout alone holds the order. Clearing runs as a
 * coroutine that leaves the tiles alone, since they follow the paths.
 */
#include "ClipboardContextSectionView.h"

#include "HintPopupViewModel.h"
#include "PopupTint.h"
#include "core/Logger.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

constexpr int kButtonPixels = 9;
constexpr int kCaptionPixels = 10;
constexpr int kTileSpacing = 8;
constexpr qreal kCornerRadius = 4;

// A borderless text button in the secondary colour that turns blue under the pointer.
class HoverTextButton : public QToolButton {
public:
    HoverTextButton(const QString& text, QWidget* parent)
        : QToolButton(parent)
    {
        setText(text);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        QFont font = this->font();
        font.setPixelSize(kButtonPixels);
        setFont(font);
        PopupTint::setTextColour(this, PopupTint::secondary(this));
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        PopupTint::setTextColour(this, PopupTint::blue());
        QToolButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        // The secondary colour comes from the parent here, because the button itself still carries
        // the blue set on entry.
        PopupTint::setTextColour(this, PopupTint::secondary(parentWidget()));
        QToolButton::leaveEvent(event);
    }
};

} // namespace

// Expects the oldest capture first, so a, b, c becomes c, b, a. The reversal works on a copy and
// leaves the caller's list as it is.
QStringList ClipboardContextSectionView::tileOrder(const QStringList& contextPaths)
{
    QStringList order = contextPaths;
    std::reverse(order.begin(), order.end());
    return order;
}

QString ClipboardContextSectionView::clearClipboardTitle(const ShortcutText& shortcutText)
{
    const std::optional<QString> keys = ShortcutTexts::keys(shortcutText, ShortcutName::createSession());
    // A shortcut without keys gives the bare title, not one with empty brackets.
    return keys ? QStringLiteral("Clear Clipboard (%1)").arg(*keys) : QStringLiteral("Clear Clipboard");
}

// Members are initialised in the order the class declares them, and this list depends on it: the
// parameter has been moved from by the time the clear button is made, so the title must read
// m_services, and each row must exist before the layout or buttons placed in it.
ClipboardContextSectionView::ClipboardContextSectionView(HintPopupViewModel& viewModel, Services services,
                                                         QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_services(std::move(services))
    , m_emptyLabel(PopupTint::secondaryLabel(emptyText, kCaptionPixels, this))
    , m_scroll(new QScrollArea(this))
    , m_tileRow(new QWidget(m_scroll))
    , m_tileLayout(new QHBoxLayout(m_tileRow))
    , m_buttonRow(new QWidget(this))
    , m_clearButton(new HoverTextButton(clearClipboardTitle(m_services.shortcutText), m_buttonRow))
    , m_selectAllButton(new HoverTextButton(selectAllTitle, m_buttonRow))
    , m_deselectAllButton(new HoverTextButton(deselectAllTitle, m_buttonRow))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* heading = PopupTint::secondaryLabel(caption, kCaptionPixels, this);
    heading->setContentsMargins(4, 4, 0, 0);
    stack->addWidget(heading);
    m_emptyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyLabel->setContentsMargins(4, 4, 4, 20);
    stack->addWidget(m_emptyLabel);

    m_tileLayout->setContentsMargins(4, 4, 4, 4);
    m_tileLayout->setSpacing(kTileSpacing);
    m_tileLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_scroll->setWidget(m_tileRow);
    // The row grows to the viewport's width when the tiles are few, and the layout's left
    // alignment then keeps them together at the start.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar only when the tiles overflow; its room is kept, so the strip's height never jumps.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The 8 is the tile row's top and bottom margin of 4 each; a change to those margins must be
    // made here too.
    m_scroll->setFixedHeight(ContextThumbnailView::thumbnailHeight + 8 +
                             m_scroll->horizontalScrollBar()->sizeHint().height());
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the row's background filling on. With it on, the
    // row would cover the tint that paintEvent() draws.
    m_tileRow->setAutoFillBackground(false);
    stack->addWidget(m_scroll);

    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(4, 0, 4, 4);
    buttons->setSpacing(4);
    buttons->addWidget(m_clearButton);
    buttons->addStretch(1);
    buttons->addWidget(m_selectAllButton);
    buttons->addWidget(PopupTint::secondaryLabel(QStringLiteral("|"), kButtonPixels, m_buttonRow));
    buttons->addWidget(m_deselectAllButton);
    stack->addWidget(m_buttonRow);

    connect(m_clearButton, &QToolButton::clicked, this, [this] { clearClipboard(); });
    connect(m_selectAllButton, &QToolButton::clicked, &m_viewModel, &HintPopupViewModel::selectAllContexts);
    connect(m_deselectAllButton, &QToolButton::clicked, &m_viewModel, &HintPopupViewModel::deselectAllContexts);
    connect(&m_viewModel, &HintPopupViewModel::contextPathsChanged, this, &ClipboardContextSectionView::rebuildTiles);
    connect(&m_viewModel, &HintPopupViewModel::selectedContextPathsChanged, this,
            &ClipboardContextSectionView::updateSelection);
    // The signals tell only of later changes, so the paths already there are shown now.
    rebuildTiles();
}

// Walks the layout and not m_tiles, because a hash has no order to give.
QList<ContextThumbnailView*> ClipboardContextSectionView::tiles() const
{
    QList<ContextThumbnailView*> ordered;
    for (int i = 0; i < m_tileLayout->count(); ++i) {
        if (auto* tile = qobject_cast<ContextThumbnailView*>(m_tileLayout->itemAt(i)->widget())) {
            ordered << tile;
        }
    }
    return ordered;
}

void ClipboardContextSectionView::rebuildTiles()
{
    const QStringList order = tileOrder(m_viewModel.contextPaths());
    const bool empty = order.isEmpty();
    m_emptyLabel->setVisible(empty);
    m_scroll->setVisible(!empty);
    m_buttonRow->setVisible(!empty);

    // Tiles whose path is still listed move to the new hash, and what is left in the old one has
    // lost its path. With tiles a and b and the paths b, c, tile b is kept, a is deleted and c is
    // made below.
    QHash<QString, ContextThumbnailView*> kept;
    for (const QString& path : order) {
        if (ContextThumbnailView* tile = m_tiles.take(path)) {
            kept.insert(path, tile);
        }
    }
    qDeleteAll(m_tiles);
    m_tiles = kept;
    while (m_tileLayout->count() > 0) {
        // Deletes the layout item only, not the tile it refers to, so the kept tiles can be added
        // again in the new order.
        delete m_tileLayout->takeAt(0);
    }
    for (const QString& path : order) {
        ContextThumbnailView* tile = m_tiles.value(path);
        if (!tile) {
            tile = new ContextThumbnailView(
                path, m_services.logger, m_services.textThumbnailCreator,
                m_viewModel.selectedContextPaths().contains(path),
                [this, path] { m_viewModel.toggleContextSelection(path); },
                [this](const QString& shown) {
                    // The preview service may be left unset, and calling an empty std::function
                    // would throw.
                    if (m_services.showLargePreview) {
                        m_services.showLargePreview(shown);
                    }
                },
                m_tileRow);
            m_tiles.insert(path, tile);
        }
        m_tileLayout->addWidget(tile);
    }
    // New tiles were made with the right mark, but a kept one may carry a mark from before the
    // paths changed.
    updateSelection();
}

void ClipboardContextSectionView::updateSelection()
{
    const QSet<QString>& selected = m_viewModel.selectedContextPaths();
    for (auto tile = m_tiles.cbegin(); tile != m_tiles.cend(); ++tile) {
        tile.value()->setSelected(selected.contains(tile.key()));
    }
}

QCoro::Task<> ClipboardContextSectionView::clearClipboard()
{
    // The reference is taken before the wait, so the handler below can log without going through
    // this view again.
    Logger& logger = m_services.logger;
    try {
        co_await m_services.createNewDefaultSession();
    } catch (const std::exception& error) {
        QLOG(logger, LogLevel::error, "clipboardContextSectionView",
             QStringLiteral("Failed to create new timestamped session: ") + QString::fromUtf8(error.what()));
    }
}

void ClipboardContextSectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The shortcut may have been remapped while the strip was away.
    m_clearButton->setText(clearClipboardTitle(m_services.shortcutText));
}

// Children are painted after their parent, so this faint gray lies beneath the labels, tiles and
// buttons.
void ClipboardContextSectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor gray(Qt::gray);
    gray.setAlphaF(0.05);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, gray);
}
