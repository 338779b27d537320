#pragma once

#include "PasteData.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class DetailPanel;
class HoverableRowView;
class Logger;
class PasteQueue;
class QVBoxLayout;
class QWidget;
class ShortcutHandlingPanel;
class WindowSystem;

// Builds the result list panel, its rows and the detail panel, and holds their layout values.
class PasteResultPopup {
public:
    static constexpr qreal shadowRadius = 12;
    static constexpr qreal panelCornerRadius = 12;
    static constexpr int rowSpacing = 8;
    static constexpr int listWidth = 360;
    static constexpr int rowHeight = 32;
    static constexpr int maxVisibleRows = 4;
    static constexpr int detailWidth = 360;
    static constexpr int contentPadding = 12;
    static constexpr int detailSpacing = 6;
    static constexpr int maxImageHeight = 150;
    static constexpr int maxPreviewHeight = 600;
    static constexpr int detailGap = 4;
    // Distance of the list from the top right corner of the work area.
    static constexpr int screenMargin = 20;

    static QColor panelBackgroundColor();
    static QColor rowHoverColor();
    static QColor primaryButtonColor();
    static QColor secondaryButtonColor();
    static QColor processingButtonColor();

    // 56, 97, 138 for one to three entries and 179 from four on; more rows scroll within it.
    static int listPopupHeight(qsizetype entryCount);

    // A new panel, not yet shown, as tall as the queue's rows need.
    static ShortcutHandlingPanel* createListPopup(const PasteQueue& savedPasteResults, WindowSystem& windowSystem,
                                                  Logger& logger);
    // The stack that takes the rows, inside the panel (scrolling past four rows).
    static QVBoxLayout* addMainStackView(ShortcutHandlingPanel* popup, const std::optional<QString>& selectedKey);
    // The row of one entry; its buttons call back with the entry's key.
    static HoverableRowView* createRowView(const QString& key, const PasteData& data,
                                           const std::optional<QString>& selectedKey, int index,
                                           WindowSystem& windowSystem, Logger& logger,
                                           std::function<void(const QString&)> pasteAction,
                                           std::function<void(const QString&)> cancelAction);
    // Adds the row, and a separator after it unless it is the last of `count`.
    static void addRow(HoverableRowView* row, QVBoxLayout* stack, int index, qsizetype count);
    // Places the panel at the top right of the work area of the focused window's screen, on every
    // desktop, and shows it without taking the focus.
    static void positionListPopup(ShortcutHandlingPanel* popup, WindowSystem& windowSystem);

    // Makes an HTML fragment's view for the detail; none when there is no way to render HTML.
    using HtmlViewFactory = std::function<QWidget*(const QString& html)>;
    // The detail panel of one entry, not yet shown.
    static DetailPanel* createDetailPanel(const PasteData& data, const QString& key, const HtmlViewFactory& htmlView,
                                          Logger& logger, std::function<void()> closeAction,
                                          std::function<void(const QString&)> copyAction);
};
