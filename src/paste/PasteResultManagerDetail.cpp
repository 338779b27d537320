// The detail panel of the result list: shown for the row under the pointer, or pinned by a click.
#include "DetailPanel.h"
#include "DetailPreview.h"
#include "HoverableRowView.h"
#include "PasteResultManager.h"
#include "core/Logger.h"
#include "core/ToastPresenter.h"
#include "platform/Pasteboard.h"
#include "platform/WindowSystem.h"

namespace {

constexpr double kToastSeconds = 5;

} // namespace

// Each action keeps the key and the selection the list was built with: a list with a selection
// ignores hovering.
void PasteResultManager::installRowActions(HoverableRowView* row, const QString& key,
                                           const std::optional<QString>& selectedKey)
{
    // The row stores these actions, so they hold guarded pointers: a QPointer reads null once its
    // object is destroyed, and an action that fires after the manager is gone returns at its first
    // check.
    const QPointer<PasteResultManager> self(this);
    const QPointer<HoverableRowView> weakRow(row);
    row->mouseEnteredAction = [self, weakRow, key, selectedKey] {
        if (!self) {
            return;
        }
        if (selectedKey) {
            QLOG(self->m_logger, LogLevel::debug, "mouseEnteredAction",
                 QStringLiteral("🖱️ Mouse entered row for %1, but an item is selected. Ignoring hover.").arg(key));
            return;
        }
        // The cancel has to come before the show. When the pointer comes back to row A within the
        // delay, showDetailPopup returns early because A is already the current key, so a timer
        // left running would still match A and take the panel away under the pointer.
        self->cancelHideDetailPopupTask();
        QLOG(self->m_logger, LogLevel::debug, "mouseEnteredAction",
             QStringLiteral("🚫 Cancelled hide task due to mouseEntered row %1 (no selection).").arg(key));
        self->showDetailPopup(key, weakRow);
    };
    row->mouseExitedAction = [self, key, selectedKey] {
        if (!self) {
            return;
        }
        if (selectedKey) {
            QLOG(self->m_logger, LogLevel::debug, "mouseExitedAction",
                 QStringLiteral("🖱️ Mouse exited row for %1, but an item is selected. Ignoring hover.").arg(key));
            return;
        }
        QLOG(self->m_logger, LogLevel::debug, "mouseExitedAction",
             QStringLiteral("🖱️ Mouse exited row for key: %1 (no selection). Scheduling hide.").arg(key));
        self->scheduleHideDetailPopup(key);
    };
    row->clickAction = [self, key, selectedKey] {
        if (!self) {
            return;
        }
        QLOG(self->m_logger, LogLevel::debug, "clickAction", QStringLiteral("🖱️ Clicked row for key: ") + key);
        // An empty selectedKey equals no key, so the first click in a list without a selection
        // always goes on to pin its row.
        if (selectedKey == key) {
            QLOG(self->m_logger, LogLevel::debug, "clickAction",
                 QStringLiteral("🖱️ Clicked already selected item. No change."));
            return;
        }
        // The list comes first because showDetailPopup takes its position from m_currentPopup. The
        // new rows capture this key as their selection, which is what pins the detail: their hover
        // actions then return early.
        self->showPasteListPopup(key);
        self->showDetailPopup(key, nullptr);
    };
}

// Destroying the QTimer stops it, so its timeout no longer comes; with no timer pending this does
// nothing.
void PasteResultManager::cancelHideDetailPopupTask()
{
    m_hideDetailPopupTask.reset();
}

void PasteResultManager::scheduleHideDetailPopup(const QString& key)
{
    // Assigning the new timer destroys an earlier one, so only the latest exit counts and its
    // delay runs in full.
    m_hideDetailPopupTask = std::make_unique<QTimer>();
    m_hideDetailPopupTask->setSingleShot(true);
    connect(m_hideDetailPopupTask.get(), &QTimer::timeout, this, [this, key] {
        // Both conditions are read when the delay ends, not when the pointer left. If the pointer
        // went from row A to row B, the current key is B and A's timer must not close B's panel;
        // if a row was clicked meanwhile, m_selectedKey is set and the detail stays.
        if (m_currentlyHoveredKey == key && !m_selectedKey) {
            QLOG(m_logger, LogLevel::debug, "scheduleHideDetailPopup(forKey:)",
                 QStringLiteral("⏳ Hide delay finished for key %1, hiding detail popup.").arg(key));
            hideDetailPopup();
            return;
        }
        QLOG(m_logger, LogLevel::debug, "scheduleHideDetailPopup(forKey:)",
             QStringLiteral("🚫 Hide detail popup task for key %1 aborted (key changed to %2 or item selected).")
                 .arg(key, m_currentlyHoveredKey.value_or(QStringLiteral("nil"))));
    });
    m_hideDetailPopupTask->start(kHideDetailDelay);
}

// Opens the detail of one entry in place of any other. The panel is placed by the list's geometry
// and not by the row's, which is why the click action can pass a null row.
void PasteResultManager::showDetailPopup(const QString& key, HoverableRowView*)
{
    if (m_currentlyHoveredKey == key) {
        return;
    }
    hideDetailPopup();
    QLOG(m_logger, LogLevel::debug, "showDetailPopup(forKey:relativeTo:)",
         QStringLiteral("🔍 Showing detail popup for key: ") + key);
    // Set only after hideDetailPopup, which clears the key together with the old panel; in the
    // opposite order the new key would be lost.
    m_currentlyHoveredKey = key;
    const PasteData* entry = m_savedPasteResults.find(key);
    if (!entry) {
        QLOG(m_logger, LogLevel::error, "showDetailPopup(forKey:relativeTo:)",
             QStringLiteral("❌ Could not find data for key %1 to show detail.").arg(key));
        return;
    }
    if (!m_currentPopup) {
        QLOG(m_logger, LogLevel::error, "showDetailPopup(forKey:relativeTo:)",
             QStringLiteral("❌ Cannot show detail popup, main popup window is nil."));
        // Without this reset the next call for the same key would return at the top and not try
        // again once there is a list.
        m_currentlyHoveredKey.reset();
        return;
    }
    const QPointer<PasteResultManager> self(this);
    DetailPanel* panel = PasteResultPopup::createDetailPanel(
        *entry, key, m_htmlView, m_logger,
        [self] {
            if (self) {
                self->closeDetailPopupFromButton();
            }
        },
        [self](const QString& sender) {
            if (self) {
                self->copyDetailToClipboard(sender);
            }
        });
    // Blending a window with what lies behind it takes a compositor. With one, the mask is
    // dropped, since a mask can only cut whole pixels; without one, the panel stays as
    // createDetailPanel made it. The attribute belongs before the first show.
    if (m_windowSystem.hasCompositor()) {
        panel->setAttribute(Qt::WA_TranslucentBackground);
        panel->clearMask();
    }
    // Below the list, left-aligned with it and as wide (y grows downwards here).
    const QRect list = m_currentPopup->geometry();
    // A list at 1500,40 that is 120 high puts the panel at x 1500 and y 160 plus detailGap.
    panel->move(list.x(), list.y() + list.height() + PasteResultPopup::detailGap);
    QLOG(m_logger, LogLevel::debug, "showDetailPopup(forKey:relativeTo:)",
         QStringLiteral("📐 Set detail panel frame to: %1,%2 %3x%4")
             .arg(panel->x())
             .arg(panel->y())
             .arg(panel->width())
             .arg(panel->height()));
    // Asking for winId() makes Qt create the native window, so both settings can be made before
    // the panel is first shown.
    m_windowSystem.setShownOnAllDesktops(panel->winId());
    m_windowSystem.setShownInTaskbar(panel->winId(), false);
    panel->show();
    m_detailPopup = panel;
    QLOG(m_logger, LogLevel::debug, "showDetailPopup(forKey:relativeTo:)",
         QStringLiteral("ℹ️ Detail popup shown for key: ") + key);
}

// Stops a pending hide in any case. The current key is cleared only when a panel was open; without
// one it stays as it is.
void PasteResultManager::hideDetailPopup()
{
    cancelHideDetailPopupTask();
    if (!m_detailPopup) {
        return;
    }
    QLOG(m_logger, LogLevel::debug, "hideDetailPopup()", QStringLiteral("🧹 Hiding detail popup."));
    m_detailPopup->close();
    // close() by itself need not delete the widget, so the QPointer is cleared by hand; otherwise
    // the next call would take the closed panel for an open one.
    m_detailPopup = nullptr;
    m_currentlyHoveredKey.reset();
    QLOG(m_logger, LogLevel::debug, "hideDetailPopup()", QStringLiteral("ℹ️ Detail popup hidden visually."));
}

void PasteResultManager::closeDetailPopupFromButton()
{
    QLOG(m_logger, LogLevel::debug, "closeDetailPopupFromButton(_:)",
         QStringLiteral("🖱️ Detail popup close button clicked."));
    hideDetailPopup();
    // The rows captured the selection they were built with, so hovering works again only after the
    // list is rebuilt without one.
    showPasteListPopup(std::nullopt);
}

// Text passes through unchanged, even when empty. Image content is decoded first, and content that
// does not decode gives nullopt, which the caller must treat as a failure.
std::optional<PasteResultManager::ClipboardObject> PasteResultManager::clipboardObject(const PasteContent& content)
{
    if (!content.isImage()) {
        return content.value;
    }
    const QImage image = DetailPreview::decodeImage(content.value);
    return image.isNull() ? std::nullopt : std::optional<ClipboardObject>(image);
}

// The copy stays on the clipboard: the user asked for it.
void PasteResultManager::copyDetailToClipboard(const std::optional<QString>& senderKey)
{
    // The row whose detail is current wins over the key the button was built with; senderKey
    // counts only when no current key is set. With neither, entry is null without a lookup.
    const std::optional<QString> key = m_currentlyHoveredKey ? m_currentlyHoveredKey : senderKey;
    const PasteData* entry = key ? m_savedPasteResults.find(*key) : nullptr;
    // A missing entry is only logged, while the two failures further down also tell the user with
    // a toast.
    if (!entry) {
        QLOG(m_logger, LogLevel::error, "copyDetailToClipboard(_:)",
             QStringLiteral("❌ Could not find data to copy for key: ") +
                 m_currentlyHoveredKey.value_or(QStringLiteral("nil")));
        return;
    }
    const std::optional<ClipboardObject> object = clipboardObject(entry->content);
    if (!object) {
        QLOG(m_logger, LogLevel::error, "copyDetailToClipboard(_:)",
             QStringLiteral("❌ Failed to prepare content for clipboard for key: ") + *key);
        m_toasts.show(QStringLiteral("Failed to prepare content for copying"), ToastKind::error, kToastSeconds);
        return;
    }
    const bool written = std::holds_alternative<QString>(*object) ? m_pasteboard.writeText(std::get<QString>(*object))
                                                                  : m_pasteboard.writeImage(std::get<QImage>(*object));
    if (!written) {
        QLOG(m_logger, LogLevel::error, "copyDetailToClipboard(_:)",
             QStringLiteral("❌ Failed to write content to clipboard for key: ") + *key);
        m_toasts.show(QStringLiteral("Failed to copy"), ToastKind::error, kToastSeconds);
        return;
    }
    QLOG(m_logger, LogLevel::debug, "copyDetailToClipboard(_:)",
         QStringLiteral("✅ Content for key %1 copied to clipboard.").arg(*key));
    m_toasts.show(QStringLiteral("Copied to clipboard!"), ToastKind::success, kToastSeconds);
}
