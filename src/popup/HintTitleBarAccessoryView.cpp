/*
 * Lays out a right-aligned row of flat buttons and a product label, and keeps their look in step
 * with the view model. Small static functions turn plain flags into button state, menu entries and
 * the extensions address, so these rules can be checked without a widget. View model signals and
 * hover events both end in refresh(), which compares the wanted look with the last one drawn and
 * repaints only on a difference. The options menu is filled again each time it is about to open,
 * and a chosen entry is carried out by its title.
 */
#include "HintTitleBarAccessoryView.h"

#include "HintPopupViewModel.h"
#include "PopupTint.h"
#include "platform/Workspace.h"
#include "ui/Symbol.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int kSymbolSize = 12;
constexpr int kMoreSymbolSize = 14;
constexpr int kCaption2Pixels = 11;

// The icon fills the whole fixed square, so there is no frame or padding around the symbol. The
// style sheet also removes the arrow that Qt would draw on a button with a menu.
QToolButton* plainButton(QWidget* parent, const QString& toolTip, int size)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setFixedSize(size, size);
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"
                                         " QToolButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

} // namespace

// Works on flags alone. With a snapshot that is already on show, the button is visible, disabled
// and blue, and reads "showing previous"; with a snapshot not on show, it is enabled and turns
// blue only under the pointer. Without a snapshot it is hidden, whatever the other flags say.
HintTitleBarAccessoryView::RestoreButton
HintTitleBarAccessoryView::restoreButtonState(bool hasSnapshot, bool isShowingLastPaste, bool hovered)
{
    return RestoreButton{
        .visible = hasSnapshot,
        .enabled = hasSnapshot && !isShowingLastPaste,
        .blue = isShowingLastPaste || hovered,
        .toolTip = isShowingLastPaste ? QStringLiteral("showing previous") : QStringLiteral("show previous"),
    };
}

// An entry whose checked value is std::nullopt is a plain command; true or false makes it a check
// box. Write mode gives four entries, other modes three.
QList<HintTitleBarAccessoryView::OptionItem> HintTitleBarAccessoryView::optionItems(const QString& mode,
                                                                                    bool showMagicClipboard,
                                                                                    bool showSpells,
                                                                                    bool isPreviewEnabled)
{
    QList<OptionItem> items = {
        {showMagicClipboardItem, showMagicClipboard},
        {showSpellsItem, showSpells},
        {manageExtensionsItem, std::nullopt},
    };
    if (mode == HintPopupViewModel::writeMode) {
        items.append({showPreviewItem, isPreviewEnabled});
    }
    return items;
}

std::optional<QUrl> HintTitleBarAccessoryView::manageExtensionsUrl(const QUrl& webappURL, const QString& deviceId)
{
    // The address is joined as text and then parsed strictly, so a device id with a character not
    // allowed in a URL, such as a space, gives an invalid URL and no result.
    const QUrl url(webappURL.toString() + QStringLiteral("/extensions?device_id=") + deviceId, QUrl::StrictMode);
    // A relative reference also counts as valid. An empty base with device id "abc" gives
    // "/extensions?device_id=abc", which parses but has no scheme or host, so both are tested.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

HintTitleBarAccessoryView::HintTitleBarAccessoryView(HintPopupViewModel& viewModel, std::function<void()> closeAction,
                                                     Services services, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_closeAction(std::move(closeAction))
    , m_services(std::move(services))
    , m_restoreButton(plainButton(this, QString(), kSymbolSize))
    , m_newThreadButton(plainButton(this, QStringLiteral("Start a new thread"), kSymbolSize))
    , m_dockButton(plainButton(this, QStringLiteral("snap to right side"), kSymbolSize))
    , m_moreButton(plainButton(this, QStringLiteral("Show more options"), kMoreSymbolSize))
    , m_optionsMenu(new QMenu(this))
    , m_productLabel(PopupTint::secondaryLabel(QStringLiteral("Quorbelle"), kCaption2Pixels, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 0, 1, 0);
    row->setSpacing(6);
    // The stretch takes the spare width on the left. As the restore button comes first after it,
    // hiding that button does not shift the others.
    row->addStretch(1);
    for (QWidget* item : {static_cast<QWidget*>(m_restoreButton), static_cast<QWidget*>(m_newThreadButton),
                          static_cast<QWidget*>(m_dockButton), static_cast<QWidget*>(m_moreButton),
                          static_cast<QWidget*>(m_productLabel)}) {
        row->addWidget(item, 0, Qt::AlignVCenter);
    }
    // The new thread button is left out because its symbol is always drawn in the secondary
    // colour.
    for (QToolButton* hoverable : {m_restoreButton, m_dockButton, m_moreButton}) {
        hoverable->installEventFilter(this);
    }

    connect(m_restoreButton, &QToolButton::clicked, this, &HintTitleBarAccessoryView::restore);
    connect(m_newThreadButton, &QToolButton::clicked, this, [this] {
        // After the click has been handled, as its own step.
        QMetaObject::invokeMethod(
            this, [this] { m_viewModel.startNewThread(); }, Qt::QueuedConnection);
    });
    connect(m_dockButton, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so each optional service is tested before use.
        if (m_services.toggleSnapRightEdge) {
            m_services.toggleSnapRightEdge();
        }
    });
    m_moreButton->setMenu(m_optionsMenu);
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    // aboutToShow comes before the menu appears, so the check marks show the view model's values
    // at that moment.
    connect(m_optionsMenu, &QMenu::aboutToShow, this, &HintTitleBarAccessoryView::rebuildOptionsMenu);

    for (auto change : {&HintPopupViewModel::isShowingLastPasteChanged, &HintPopupViewModel::isSnappedRightChanged,
                        &HintPopupViewModel::turnsChanged}) {
        connect(&m_viewModel, change, this, &HintTitleBarAccessoryView::refresh);
    }
    // Both calls need the view model, the services and the buttons in place, so they come last.
    // refresh() already calls lastSnapshot here, so that callback must work during construction.
    rebuildOptionsMenu();
    refresh();
}

void HintTitleBarAccessoryView::refresh()
{
    const bool hasSnapshot = m_services.lastSnapshot && m_services.lastSnapshot().has_value();
    const RestoreButton restore = restoreButtonState(hasSnapshot, m_viewModel.isShowingLastPaste(), m_isRestoreHovered);
    // Refreshed on every change of the conversation, many a second while an answer streams: the
    // symbols are drawn again only when what they show changes.
    const Shown shown{restore, m_viewModel.isSnappedRight() || m_isDockHovered, m_isMoreHovered,
                      PopupTint::secondary(this)};
    // m_shown is empty before the first refresh and so equals nothing, which makes the
    // constructor's call draw everything. The secondary colour is part of the comparison, so a
    // changed colour also leads to a redraw.
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;
    m_restoreButton->setVisible(restore.visible);
    m_restoreButton->setEnabled(restore.enabled);
    m_restoreButton->setToolTip(restore.toolTip);
    paintSymbol(m_restoreButton, QStringLiteral("clock.arrow.circlepath"), restore.blue, kSymbolSize);
    paintSymbol(m_newThreadButton, QStringLiteral("square.and.pencil"), false, kSymbolSize);
    paintSymbol(m_dockButton, QStringLiteral("sidebar.right"), shown.dockBlue, kSymbolSize);
    paintSymbol(m_moreButton, QStringLiteral("ellipsis"), shown.moreBlue, kMoreSymbolSize);
}

void HintTitleBarAccessoryView::paintSymbol(QToolButton* button, const QString& symbol, bool isBlue, int size)
{
    const QColor colour = isBlue ? PopupTint::blue() : PopupTint::secondary(this);
    // A disabled button keeps its colour: the restore button is blue while it shows the previous thread.
    QIcon icon;
    const QPixmap picture = Symbol::pixmap(symbol, colour, size, devicePixelRatioF());
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(picture, QIcon::Disabled);
    button->setIcon(icon);
}

// Asks for the snapshot again instead of relying on the button's state, which is only as recent as
// the last refresh. Nothing happens if it is gone or already on show.
void HintTitleBarAccessoryView::restore()
{
    const std::optional<HintPopupSnapshot> snapshot =
        m_services.lastSnapshot ? m_services.lastSnapshot() : std::nullopt;
    if (snapshot && !m_viewModel.isShowingLastPaste()) {
        m_viewModel.applySnapshot(*snapshot);
    }
}

void HintTitleBarAccessoryView::rebuildOptionsMenu()
{
    // Clearing deletes the actions the menu owns, and their connections with them, so repeated
    // openings do not pile up handlers.
    m_optionsMenu->clear();
    const QList<OptionItem> items = optionItems(m_viewModel.currentMode(), m_viewModel.showMagicClipboard(),
                                                m_viewModel.showSpells(), m_viewModel.isPreviewEnabled());
    for (const OptionItem& item : items) {
        QAction* action = m_optionsMenu->addAction(item.title);
        // Tests whether there is a value, not whether it is true: false still gets an unchecked
        // box.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(*item.checked);
        }
        // The title is copied into the handler because the item list is gone by the time an entry
        // is chosen.
        connect(action, &QAction::triggered, this, [this, title = item.title] { chooseOption(title); });
    }
}

// Switches are flipped from the view model's current value, not from the action's check mark. The
// titles serve as keys, so optionItems() and this function must use the same constants.
void HintTitleBarAccessoryView::chooseOption(const QString& title)
{
    if (title == showMagicClipboardItem) {
        m_viewModel.setShowMagicClipboard(!m_viewModel.showMagicClipboard());
    } else if (title == showSpellsItem) {
        m_viewModel.setShowSpells(!m_viewModel.showSpells());
    } else if (title == manageExtensionsItem) {
        const QString deviceId = m_services.deviceId ? m_services.deviceId() : QString();
        // Without a usable address the choice does nothing.
        if (const std::optional<QUrl> url = manageExtensionsUrl(m_services.webappURL, deviceId)) {
            m_services.workspace.openUrl(*url);
        }
    } else if (title == showPreviewItem) {
        m_viewModel.setIsPreviewEnabled(!m_viewModel.isPreviewEnabled());
        m_viewModel.persistPreviewConfig();
    }
}

bool HintTitleBarAccessoryView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool inside = event->type() == QEvent::Enter;
        if (watched == m_restoreButton) {
            m_isRestoreHovered = inside;
        } else if (watched == m_dockButton) {
            m_isDockHovered = inside;
        } else if (watched == m_moreButton) {
            m_isMoreHovered = inside;
        }
        refresh();
    }
    // The event is only observed: the base class returns false, so the button still gets it.
    return QWidget::eventFilter(watched, event);
}
