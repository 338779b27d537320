#pragma once

#include "SpellbookRow.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ResourceManager;
class SpellbookButton;
class SpellbookViewModel;

// The compact spell list of the hint popup's side section: a caption, the spells in a short
// scrolling list with their buttons, and a bar to open the web editor and refresh. It draws the
// model and writes only its hover fields; everything else goes to the model's operations.
class SpellbookView : public QWidget {
    Q_OBJECT
public:
    static constexpr int listHeight = 100;

    explicit SpellbookView(SpellbookViewModel& viewModel, const ResourceManager& resources, QWidget* parent = nullptr);

    QLabel* caption() const { return m_caption; }
    QLabel* emptyMessage() const { return m_emptyMessage; }
    QScrollArea* list() const { return m_list; }
    QWidget* bottomBar() const { return m_bottomBar; }
    SpellbookButton* openSpellbookButton() const { return m_openSpellbook; }
    SpellbookButton* refreshButton() const { return m_refresh; }
    // In the model's order: the spells the model shows.
    const QList<SpellbookRow*>& rows() const { return m_rows; }
    // Below the last row: how many spells the list leaves out, when it leaves any out.
    QLabel* moreSpellsNote() const { return m_moreSpellsNote; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeBottomBar();
    void rebuildRows();
    void showHover();
    void showLoading();
    void rowClicked(const SpellbookRow& row, SpellbookRow::Button which);
    void rowHovered(const SpellbookRow& row, SpellbookRow::Button which, bool hovered);

    SpellbookViewModel& m_viewModel;
    const ResourceManager& m_resources;
    QLabel* m_caption;
    QLabel* m_emptyMessage;
    QScrollArea* m_list;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_moreSpellsNote;
    QWidget* m_bottomBar;
    SpellbookButton* m_openSpellbook = nullptr;
    SpellbookButton* m_refresh = nullptr;
    QList<SpellbookRow*> m_rows;
};
