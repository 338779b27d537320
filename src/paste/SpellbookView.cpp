/*
 * Lays out the spell list with its caption, scrolling rows, closing note and bottom bar, or just
 * the caption and a message when there are no spells. The state lives in the view model: clicks
 * and hovers are passed to it, and its change signals lead back to rebuildRows(), showLoading()
 * and showHover(), which read it afresh. A hover therefore goes from button to row to view model
 * and back before a tint or text changes. The view model has to outlive the view.
 */
#include "SpellbookView.h"

#include "SpellbookButton.h"
#include "SpellbookViewModel.h"
#include "ui/SpellbookStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* secondaryCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Left to itself QLabel guesses the format, and a text holding tags would be rendered as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(SpellbookStyle::font(SpellbookStyle::captionPixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SpellbookStyle::secondary());
    label->setPalette(palette);
    return label;
}

} // namespace

SpellbookView::SpellbookView(SpellbookViewModel& viewModel, const ResourceManager& resources, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_resources(resources)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);

    m_caption = secondaryCaption(QStringLiteral("Spellbook: apply or cast reusable text templates"), this);
    m_caption->setContentsMargins(4, 4, 0, 0);
    layout->addWidget(m_caption);

    m_emptyMessage = secondaryCaption(
        QStringLiteral("No spells found. Create some with Spellbook in the Quorbelle tray menu."), this);
    m_emptyMessage->setAlignment(Qt::AlignHCenter);
    m_emptyMessage->setWordWrap(true);
    m_emptyMessage->setContentsMargins(4, 4, 4, 20);
    layout->addWidget(m_emptyMessage);

    m_list = new QScrollArea(this);
    m_list->setFixedHeight(listHeight);
    m_list->setFrameShape(QFrame::NoFrame);
    // The holder follows the width of the viewport, so a long spell name is shortened in its row
    // instead of making the list scroll sideways.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->viewport()->setAutoFillBackground(false);
    auto* rowsHolder = new QWidget(m_list);
    rowsHolder->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(rowsHolder);
    m_rowsLayout->setContentsMargins(4, 0, 4, 0);
    m_rowsLayout->setSpacing(4);
    m_moreSpellsNote = secondaryCaption(QString(), rowsHolder);
    m_moreSpellsNote->setWordWrap(true);
    m_rowsLayout->addWidget(m_moreSpellsNote);
    // The stretch keeps a short list at the top. It and the note must stay the last two items,
    // because rebuildRows() counts on exactly two when it removes and inserts rows.
    m_rowsLayout->addStretch(1);
    m_list->setWidget(rowsHolder);
    layout->addWidget(m_list);

    // The bar has to exist before the first rebuildRows() and showLoading() below, which already
    // use its two buttons.
    m_bottomBar = makeBottomBar();
    layout->addWidget(m_bottomBar);
    layout->addStretch(1);

    connect(&m_viewModel, &SpellbookViewModel::spellsChanged, this, &SpellbookView::rebuildRows);
    connect(&m_viewModel, &SpellbookViewModel::isLoadingSpellsChanged, this, &SpellbookView::showLoading);
    // One slot can serve these five signals because showHover() reads the whole hover state again
    // rather than being told what changed.
    for (auto changed :
         {&SpellbookViewModel::hoveredDetailSpellNameChanged, &SpellbookViewModel::hoveredApplySpellNameChanged,
          &SpellbookViewModel::hoveredCastSpellNameChanged, &SpellbookViewModel::isSpellbookButtonHoveredChanged,
          &SpellbookViewModel::isRefreshSpellsHoveredChanged}) {
        connect(&m_viewModel, changed, this, &SpellbookView::showHover);
    }
    // The signals report only later changes, so what the view model holds already is shown by hand
    // once.
    rebuildRows();
    showLoading();
}

QWidget* SpellbookView::makeBottomBar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 4, 4);

    m_openSpellbook = new SpellbookButton(m_resources, QString(), QStringLiteral("Open Spellbook"), bar);
    m_openSpellbook->setFont(SpellbookStyle::font(SpellbookStyle::barPixels));
    m_openSpellbook->setTextAlwaysShown(true);
    m_openSpellbook->setPadding(0, 0);
    connect(m_openSpellbook, &QAbstractButton::clicked, this,
            [this] { m_viewModel.openSpellbookEditor(std::nullopt); });
    connect(m_openSpellbook, &SpellbookButton::hoverChanged, this,
            [this](bool hovered) { m_viewModel.setIsSpellbookButtonHovered(hovered); });
    layout->addWidget(m_openSpellbook);
    layout->addStretch(1);

    m_refresh = new SpellbookButton(m_resources, QStringLiteral("arrow.clockwise"), QStringLiteral("refresh"), bar);
    m_refresh->setFont(SpellbookStyle::font(SpellbookStyle::barPixels));
    m_refresh->setSymbolSize(9);
    m_refresh->setPadding(0, 0);
    m_refresh->setToolTip(QStringLiteral("Refresh spell list"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_viewModel.refreshSpells(); });
    connect(m_refresh, &SpellbookButton::hoverChanged, this,
            [this](bool hovered) { m_viewModel.setIsRefreshSpellsHovered(hovered); });
    layout->addWidget(m_refresh);
    return bar;
}

void SpellbookView::rebuildRows()
{
    // Every item before the note and the closing stretch is a row or the divider after it.
    while (m_rowsLayout->count() > 2) {
        QLayoutItem* item = m_rowsLayout->takeAt(0);
        // takeAt() gives up the layout item but leaves its widget alive in the holder, so both are
        // deleted. With three spells the layout has 3 rows, 3 dividers, the note and the stretch:
        // six rounds leave the last two.
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    QWidget* holder = m_list->widget();
    for (const SpellSummary& spell : m_viewModel.shownSpells()) {
        auto* row = new SpellbookRow(spell, m_resources, holder);
        // Capturing the bare row pointer works because the row itself is the sender: once it is
        // deleted, the connection is gone too.
        connect(row, &SpellbookRow::clicked, this,
                [this, row](SpellbookRow::Button which) { rowClicked(*row, which); });
        connect(row, &SpellbookRow::hoverChanged, this,
                [this, row](SpellbookRow::Button which, bool hovered) { rowHovered(*row, which, hovered); });
        // Two from the end is the place just before the note. The first row goes to index 0, its
        // divider to 1 and the second row to 2, which keeps the order of shownSpells().
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 2, row);
        auto* divider = new QFrame(holder);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setStyleSheet(QStringLiteral("color: rgba(142, 142, 147, 0.3);"));
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 2, divider);
        m_rows.append(row);
    }
    const std::optional<QString> note = m_viewModel.moreSpellsNote();
    m_moreSpellsNote->setText(note.value_or(QString()));
    m_moreSpellsNote->setVisible(note.has_value());
    // With no spells only the caption and the message show: nothing to refresh from here.
    const bool empty = m_rows.isEmpty();
    m_emptyMessage->setVisible(empty);
    m_list->setVisible(!empty);
    m_bottomBar->setVisible(!empty);
    // New rows start out unhovered, so the names the view model still holds are applied to them
    // again.
    showHover();
}

void SpellbookView::showHover()
{
    for (SpellbookRow* row : std::as_const(m_rows)) {
        // Each row gets the same three names and picks out its own, so the row left behind is
        // reset in the same pass.
        row->showHover(m_viewModel.hoveredDetailSpellName(), m_viewModel.hoveredApplySpellName(),
                       m_viewModel.hoveredCastSpellName());
    }
    m_openSpellbook->setTint(m_viewModel.isSpellbookButtonHovered() ? SpellbookStyle::hoverBlue()
                                                                    : SpellbookStyle::secondary());
    m_refresh->setTint(m_viewModel.isRefreshSpellsHovered() ? SpellbookStyle::hoverBlue()
                                                            : SpellbookStyle::secondary());
    m_refresh->setShowsText(m_viewModel.isRefreshSpellsHovered());
}

void SpellbookView::showLoading()
{
    m_refresh->setBusy(m_viewModel.isLoadingSpells());
    // While a load runs the button takes no clicks, so a second refresh cannot be started from
    // here.
    m_refresh->setEnabled(!m_viewModel.isLoadingSpells());
}

void SpellbookView::rowClicked(const SpellbookRow& row, SpellbookRow::Button which)
{
    // A copy, because handling the click may lead to rebuildRows(), which deletes the row this
    // reference points to.
    const SpellSummary spell = row.spell();
    switch (which) {
    case SpellbookRow::Button::view:
        m_viewModel.openSpellbookEditor(spell.name);
        break;
    case SpellbookRow::Button::apply:
        // The callback is optional, and calling an empty std::function throws.
        if (m_viewModel.onAddContextItem) {
            m_viewModel.onAddContextItem(spell);
        }
        break;
    case SpellbookRow::Button::cast:
        m_viewModel.castSpecificSpell(spell);
        break;
    }
}

void SpellbookView::rowHovered(const SpellbookRow& row, SpellbookRow::Button which, bool hovered)
{
    // Leaving clears the name without checking whose it is. That relies on Qt sending the leave of
    // one button before the enter of the next; the other way round, the new row's name would be
    // wiped.
    const std::optional<QString> name = hovered ? std::optional<QString>(row.spell().name) : std::nullopt;
    switch (which) {
    case SpellbookRow::Button::view:
        m_viewModel.setHoveredDetailSpellName(name);
        break;
    case SpellbookRow::Button::apply:
        m_viewModel.setHoveredApplySpellName(name);
        break;
    case SpellbookRow::Button::cast:
        m_viewModel.setHoveredCastSpellName(name);
        break;
    }
}

void SpellbookView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset matches the side margins of the layout, so the background ends where the content
    // does: in a view 200 wide it runs from 8 to 192.
    const QRectF area = QRectF(rect()).adjusted(8, 0, -8, 0);
    QPainterPath rounded;
    rounded.addRoundedRect(area, 4, 4);
    painter.fillPath(rounded, SpellbookStyle::background());
}
