#pragma once

#include "platform/ShortcutText.h"
#include "popup/ContextThumbnailView.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>
#include <functional>

class HintPopupViewModel;
class Logger;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

// The clipboard part of the popup's lower panel: the captures of the current clipboard session as
// tiles, newest first, each picked or not for the next request, with buttons to clear the
// clipboard and to pick all or none. Tiles stay while their file does, so a loaded thumbnail is
// not loaded again when the picks change.
class ClipboardContextSectionView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Logger& logger;
        // Starts a new clipboard session; its files arrive later through the view model.
        std::function<QCoro::Task<>()> createNewDefaultSession;
        std::function<void(const QString& path)> showLargePreview;
        ContextThumbnailView::TextThumbnailCreator textThumbnailCreator;
        // How the clear button names the clear-session shortcut.
        ShortcutText shortcutText = {};
    };

    static inline const QString caption =
        QStringLiteral("Clipboard: select contexts for Quorbelle to use for paste generation");
    static inline const QString emptyText = QStringLiteral("Your clipboard is empty.");
    // "Clear Clipboard (Alt+N)", with the keys the clear-session shortcut has now.
    static QString clearClipboardTitle(const ShortcutText& shortcutText);
    static inline const QString selectAllTitle = QStringLiteral("Select All");
    static inline const QString deselectAllTitle = QStringLiteral("De-select All");

    // The tiles' order: the newest capture first.
    static QStringList tileOrder(const QStringList& contextPaths);

    ClipboardContextSectionView(HintPopupViewModel& viewModel, Services services, QWidget* parent = nullptr);

    // The tiles, in the row's order.
    QList<ContextThumbnailView*> tiles() const;
    QLabel* emptyLabel() const { return m_emptyLabel; }
    QWidget* buttonRow() const { return m_buttonRow; }
    QToolButton* clearClipboardButton() const { return m_clearButton; }
    QToolButton* selectAllButton() const { return m_selectAllButton; }
    QToolButton* deselectAllButton() const { return m_deselectAllButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildTiles();
    void updateSelection();
    QCoro::Task<> clearClipboard();

    HintPopupViewModel& m_viewModel;
    Services m_services;
    QLabel* m_emptyLabel;
    QScrollArea* m_scroll;
    QWidget* m_tileRow;
    QHBoxLayout* m_tileLayout;
    QWidget* m_buttonRow;
    QToolButton* m_clearButton;
    QToolButton* m_selectAllButton;
    QToolButton* m_deselectAllButton;
    QHash<QString, ContextThumbnailView*> m_tiles;
};
