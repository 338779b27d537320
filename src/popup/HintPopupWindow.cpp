/*
 * Builds the popup's widgets once, from the title row down to the lower panel, and then keeps them
 * in step with the view model through its signals. What the user does goes the other way, into
 * calls on the view model or its controller, or into the close and enter callbacks given at
 * construction. The update functions take nothing from the signals that call them: they read the
 * state again, so they can be called at any time after the widgets exist. That order matters,
 * because binding the view model already fills the widgets. Height is only asked for here:
 * requests are gathered and passed on to the controller a turn of the event loop later.
 */
#include "popup/HintPopupWindow.h"

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/ResourceManager.h"
#include "paste/SpellbookView.h"
#include "paste/SpellbookViewModel.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextPill.h"
#include "popup/ContextStrip.h"
#include "popup/CustomTextField.h"
#include "popup/FooterSectionView.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintTitleBarAccessoryView.h"
#include "popup/HistorySectionView.h"
#include "popup/PopupBanner.h"
#include "popup/PopupInputTexts.h"
#include "popup/RightEdgeDocking.h"
#include "popup/RoundActionButton.h"
#include "popup/SendButtonState.h"
#include "ui/DialogKeys.h"
#include "ui/FocusRing.h"
#include "ui/LayoutTabOrder.h"
#include "ui/MenuItemText.h"
#include "ui/PlainToolTip.h"
#include "ui/SpellbookIcon.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const QColor kRed(0xd3, 0x2f, 0x2f);
const QColor kYellow(0xb5, 0x89, 0x00);
const QColor kBlue(0x1e, 0x6f, 0xd9);
const QColor kPurple(0x8e, 0x44, 0xad);
const QColor kSendGrey(0x40, 0x40, 0x40);
const QColor kSendGreyHovered(0x59, 0x59, 0x59);
// An alpha of 51 out of 255 is an opacity of 0.2.
const QColor kDisabledGrey(128, 128, 128, 51);
const QColor kStopRed(255, 59, 48);
// The minimum is a hard limit set on the window, while the ideal width is only what sizeHint()
// asks for.
constexpr int kMinimumWidth = 350;
constexpr int kIdealWidth = 400;

// Takes the bare symbol name and adds the "popup/" prefix itself; ContextPill, by contrast, is
// handed the whole path. The ratio is the device pixel ratio at the time of the call.
QIcon symbolIcon(ResourceManager& resources, const QString& symbol, const QColor& tint, int size, qreal ratio)
{
    return QIcon(SpellbookIcon::pixmap(resources, QStringLiteral("popup/") + symbol, tint, size, ratio));
}

} // namespace

// The view model is held by reference and has to outlive the calls made through it. The callbacks
// are moved into their members before the body runs, which makeTopRow() depends on when it hands
// the close action to the title bar.
HintPopupWindow::HintPopupWindow(HintPopupViewModel& viewModel, std::function<void()> closeAction,
                                 std::function<void()> enterAction, HintPopupWindowServices services, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_services(services)
    , m_closeAction(std::move(closeAction))
    , m_enterAction(std::move(enterAction))
{
    setObjectName(QStringLiteral("hintPopup"));
    setAutoFillBackground(true);
    setMinimumWidth(kMinimumWidth);

    auto* outer = new QVBoxLayout(this);
    // No side margins here: parts that want room at the sides bring their own 8, so the others can
    // reach the window's edges.
    outer->setContentsMargins(0, 0, 0, 8);
    outer->setSpacing(8);
    outer->addWidget(makeTopRow());

    // A QPointer turns null when the view model is destroyed, so a paste asked for after that does
    // nothing instead of reaching a dead object.
    QPointer<HintPopupViewModel> model(&m_viewModel);
    // The transcript view is not given the view model. It fetches the state through the last
    // callback when it needs it, and reports a paste by the index of the turn.
    m_history = new HistorySectionView(
        m_services.workspace, m_services.pasteboard, m_services.logger,
        [model](int turnIndex) {
            if (model) {
                model->handleAgentPasteAction(turnIndex);
            }
        },
        [this] { return transcript(); });
    // The factor of 1 is the only one in this column, so height to spare goes to the transcript
    // while it is shown.
    outer->addWidget(m_history, 1);

    m_errorBanner = new PopupBanner(kRed, m_services.resources);
    m_warningBanner = new PopupBanner(kYellow, m_services.resources);
    for (PopupBanner* banner : {m_errorBanner, m_warningBanner}) {
        auto* padded = new QHBoxLayout;
        padded->setContentsMargins(8, 0, 8, 0);
        padded->addWidget(banner);
        outer->addLayout(padded);
    }
    outer->addWidget(makeInputBlock());
    m_footer = new FooterSectionView(m_viewModel, m_services.logger, m_services.shortcutText);
    outer->addWidget(m_footer);
    outer->addWidget(makeLowerPanel());
    // An expanding spacer with factor 0 gives way to the transcript, and can take up spare height
    // when the transcript is hidden, so that the parts above are not spread apart.
    outer->addStretch(0);

    // Has to follow all the make functions: it connects to the widgets they create and fills them
    // with the current state.
    bindViewModel();
    new FocusRing(this);
    // Return on a focused button presses it; the input's Return is the popup's Enter action.
    new DialogKeys(this);
}

HintPopupWindow::~HintPopupWindow() = default;

QSize HintPopupWindow::sizeHint() const
{
    // The width is fixed whatever the content would like, and only the height follows the layout.
    // Long content therefore does not make the popup open wider.
    return {kIdealWidth, QWidget::sizeHint().height()};
}

QWidget* HintPopupWindow::makeTopRow()
{
    auto* row = new QWidget;
    row->setFixedHeight(22);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 6, 0);
    layout->setSpacing(0);
    layout->addStretch(1);

    QPointer<HintPopupViewModel> model(&m_viewModel);
    m_titleBar = new HintTitleBarAccessoryView(
        m_viewModel, m_closeAction,
        HintTitleBarAccessoryView::Services{
            .workspace = m_services.workspace,
            .lastSnapshot = [model]() -> std::optional<HintPopupSnapshot> {
                // The controller is looked up at each call rather than captured, so one that is
                // set later is found. Without one there is no snapshot to give.
                HintPopupHost* controller = model ? model->controller() : nullptr;
                return controller ? controller->lastSnapshot() : std::nullopt;
            },
            .toggleSnapRightEdge =
                [model] {
                    // Same lookup as above: without a view model or a controller the request is
                    // dropped.
                    if (HintPopupHost* controller = model ? model->controller() : nullptr) {
                        controller->toggleSnapRightEdge(RightEdgeDocking::defaultDockedWidth, true);
                    }
                },
            .deviceId = m_services.deviceId,
            .webappURL = m_services.webappURL,
        });
    layout->addWidget(m_titleBar, 0, Qt::AlignVCenter);
    layout->addSpacing(8);

    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Esc to close"));
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(0.6);
    m_close->setIcon(symbolIcon(m_services.resources, QStringLiteral("xmark"), tint, 10, devicePixelRatioF()));
    m_close->setIconSize(QSize(10, 10));
    // Needs both a controller and a callback; without either, the click does nothing. The send
    // button follows the same rule.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_viewModel.controller() && m_closeAction) {
            m_closeAction();
        }
    });
    layout->addWidget(m_close);
    return row;
}

// Creates the input's lasting widgets: the context button, the row that updatePills() fills, the
// field, and the send and stop buttons. The outer widget is there for the side margins, so that
// the border drawn on the inner block stays clear of the window's edge.
QWidget* HintPopupWindow::makeInputBlock()
{
    auto* outside = new QWidget;
    // As high as its content: the room left over belongs to the transcript, or stays empty.
    outside->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* outsideLayout = new QVBoxLayout(outside);
    outsideLayout->setContentsMargins(8, 0, 8, 0);
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("inputBlock"));
    // The selector names this one object because a style sheet also applies to child widgets; a
    // bare border rule would frame the children as well.
    block->setStyleSheet(
        QStringLiteral("#inputBlock { border: 1px solid rgba(128, 128, 128, 0.5); border-radius: 4px; }"));
    outsideLayout->addWidget(block);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(8, 2, 8, 6);
    layout->setSpacing(2);

    // The pill row: "Add context", the pills, room.
    auto* pillRow = new QHBoxLayout;
    m_addContext = new QToolButton;
    m_addContext->setObjectName(QStringLiteral("addContext"));
    m_addContext->setToolTip(QStringLiteral("Add context"));
    // A click opens the menu at once, so the button needs no click handler. The style below hides
    // the arrow that Qt draws for a menu.
    m_addContext->setPopupMode(QToolButton::InstantPopup);
    m_addContext->setIcon(symbolIcon(m_services.resources, QStringLiteral("plus"),
                                     palette().color(QPalette::PlaceholderText), 10, devicePixelRatioF()));
    m_addContext->setIconSize(QSize(10, 10));
    m_addContext->setStyleSheet(QStringLiteral("QToolButton { background: rgba(128, 128, 128, 0.1); border: none; "
                                               "border-radius: 4px; padding: 0 4px 1px 4px; }"
                                               "QToolButton:hover { background: rgba(30, 111, 217, 0.1); }"
                                               "QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(m_addContext);
    // Filled at each opening, so the menu shows the spells known at that moment and nothing has to
    // keep it current in between.
    connect(menu, &QMenu::aboutToShow, this, &HintPopupWindow::fillAddContextMenu);
    m_addContext->setMenu(menu);
    pillRow->addWidget(m_addContext);

    auto* pills = new QWidget;
    m_pillRow = new QHBoxLayout(pills);
    m_pillRow->setContentsMargins(0, 0, 0, 0);
    // Keeps the pills to the left. updatePills() inserts by index from 0, which leaves this
    // stretch last.
    m_pillRow->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(25);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the inner widget follow the viewport's width, yet be wider when the pills need more.
    // With the bars off and the height fixed, many pills neither wrap nor widen the popup.
    scroll->setWidgetResizable(true);
    // The pills take the focus themselves; the row around them, often empty, is no stop for Tab.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(pills);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns this on for the widget it takes, so it has to be turned off
    // after that call, not before.
    pills->setAutoFillBackground(false);
    pillRow->addWidget(scroll, 1);
    layout->addLayout(pillRow);

    // The field stack: the field, and over its bottom-right corner the send or stop button.
    auto* stack = new QGridLayout;
    m_field = new CustomTextField;
    auto* fieldPadding = new QHBoxLayout;
    // The 70 on the right keeps the text from running under the button that shares this grid cell.
    fieldPadding->setContentsMargins(4, 2, 70, 4);
    fieldPadding->addWidget(m_field);
    stack->addLayout(fieldPadding, 0, 0);

    m_send = new RoundActionButton({.normal = kSendGrey, .hovered = kSendGreyHovered, .disabled = kDisabledGrey});
    m_send->setObjectName(QStringLiteral("send"));
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel.controller() && m_enterAction) {
            m_enterAction();
        }
    });
    QColor stopHovered = kStopRed;
    stopHovered.setAlphaF(0.85);
    m_stop = new RoundActionButton({.normal = kStopRed, .hovered = stopHovered, .disabled = kStopRed});
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setToolTip(QStringLiteral("Stop Generation"));
    m_stop->setIcon(symbolIcon(m_services.resources, QStringLiteral("stop.fill"), Qt::white, 9, devicePixelRatioF()));
    // Stopping goes straight to the view model and, unlike sending, does not ask for a controller
    // or a callback.
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_viewModel.stopCurrentGeneration(); });
    // The buttons leave room around their circles for growing under the pointer: the circles
    // themselves sit 8 from the right and 2 from the bottom.
    const int growthRoom = (m_send->sizeHint().width() - RoundActionButton::kDiameter) / 2;
    auto* buttons = new QHBoxLayout;
    // If the size hint is 4 wider than the circle, growthRoom is 2 and the margins become 6 and 0;
    // the 2 of empty room inside the button makes up the rest.
    buttons->setContentsMargins(0, 0, 8 - growthRoom, 2 - growthRoom);
    buttons->setSpacing(4);
    buttons->addWidget(m_send);
    buttons->addWidget(m_stop);
    // Put into the same cell as the field, so the buttons lie over it instead of taking a column.
    // updateInput() shows one of the two at a time, and the one shown keeps the corner.
    stack->addLayout(buttons, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addLayout(stack);
    return outside;
}

QWidget* HintPopupWindow::makeLowerPanel()
{
    m_lowerPanel = new QWidget;
    auto* panel = new QVBoxLayout(m_lowerPanel);
    panel->setContentsMargins(0, 0, 0, 8);
    panel->setSpacing(12);

    // The thumbnail callback captures this reference, which binds to the logger itself and not to
    // the local name, so it stays valid after this function returns as long as the logger lives.
    Logger& logger = m_services.logger;
    m_clipboardSection = new ClipboardContextSectionView(
        m_viewModel, ClipboardContextSectionView::Services{
                         .logger = logger,
                         .createNewDefaultSession = m_services.createNewDefaultSession,
                         .showLargePreview = m_services.showLargePreview,
                         .textThumbnailCreator =
                             [&logger](const QString& text) { return ContextStrip::createTextThumbnail(text, logger); },
                         .shortcutText = m_services.shortcutText,
                     });
    // The section and its margins sit in a widget of their own so that hiding the widget removes
    // both. The divider below is wrapped for the same reason.
    m_clipboardPart = new QWidget;
    auto* clipboardPadding = new QHBoxLayout(m_clipboardPart);
    clipboardPadding->setContentsMargins(8, 0, 8, 0);
    clipboardPadding->addWidget(m_clipboardSection);
    panel->addWidget(m_clipboardPart);

    m_divider = new QWidget;
    auto* dividerPadding = new QHBoxLayout(m_divider);
    dividerPadding->setContentsMargins(8, 0, 8, 0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 0.3);"));
    dividerPadding->addWidget(line);
    panel->addWidget(m_divider);

    // The spellbook view model is dereferenced here, so it must exist before the window is built.
    m_spellbookView = new SpellbookView(*m_viewModel.spellbookViewModel(), m_services.resources);
    panel->addWidget(m_spellbookView);
    return m_lowerPanel;
}

// The divider shows only between two visible parts. With just the spells on, the clipboard part
// and the divider go; with both off, the whole panel is hidden, which also takes away its bottom
// margin and the gap above it.
void HintPopupWindow::updateLowerPanel()
{
    const bool clipboard = m_viewModel.showMagicClipboard();
    const bool spells = m_viewModel.showSpells();
    m_clipboardPart->setVisible(clipboard);
    m_divider->setVisible(clipboard && spells);
    m_spellbookView->setVisible(spells);
    m_lowerPanel->setVisible(clipboard || spells);
}

void HintPopupWindow::bindViewModel()
{
    HintPopupViewModel* model = &m_viewModel;
    // The field and the input, both ways; history recall writes the input.
    connect(m_field, &CustomTextField::textEdited, model, &HintPopupViewModel::setHintInput);
    // The window is the context object of this connection and those below, so they end with it
    // even if the view model lives on.
    connect(model, &HintPopupViewModel::hintInputChanged, this, [this] { m_field->setText(m_viewModel.hintInput()); });
    // The first callable answers true when there are no turns or the last one has no response yet,
    // and false once it has one. The other two step through the history and reach the field by way
    // of hintInputChanged.
    m_field->setHistory({[this] {
                             const QList<ChatTurn>& turns = m_viewModel.turns();
                             return turns.isEmpty() || !turns.last().response.has_value();
                         },
                         [this] { m_viewModel.navigateHistoryUp(); }, [this] { m_viewModel.navigateHistoryDown(); }});
    m_field->setText(m_viewModel.hintInput());

    for (auto changed :
         {&HintPopupViewModel::turnsChanged, &HintPopupViewModel::initialUserSelectionChanged,
          &HintPopupViewModel::isPreviewEnabledChanged, &HintPopupViewModel::originatingAppBundleIdChanged,
          &HintPopupViewModel::originatingAppUrlChanged}) {
        connect(model, changed, this, &HintPopupWindow::updateTranscript);
    }
    // These cover what updateInput() reads. A further value read there needs its signal in this
    // list, or the placeholder and the buttons would keep an old state.
    for (auto changed : {&HintPopupViewModel::currentModeChanged, &HintPopupViewModel::hintInputChanged,
                         &HintPopupViewModel::turnsChanged, &HintPopupViewModel::isPreviewEnabledChanged,
                         &HintPopupViewModel::originatingAppNameChanged}) {
        connect(model, changed, this, &HintPopupWindow::updateInput);
    }
    for (auto changed : {&HintPopupViewModel::webSearchEnabledChanged, &HintPopupViewModel::initialUserSelectionChanged,
                         &HintPopupViewModel::selectedSpellContextItemChanged}) {
        connect(model, changed, this, &HintPopupWindow::updatePills);
    }
    for (auto changed : {&HintPopupViewModel::showMagicClipboardChanged, &HintPopupViewModel::showSpellsChanged}) {
        connect(model, changed, this, &HintPopupWindow::updateLowerPanel);
    }
    // The fit is deferred, so it runs after the other slots of the same signal, such as
    // updateLowerPanel(), have changed what is visible.
    for (auto changed : {&HintPopupViewModel::showMagicClipboardChanged, &HintPopupViewModel::showSpellsChanged,
                         &HintPopupViewModel::initialUserSelectionChanged, &HintPopupViewModel::turnsChanged}) {
        connect(model, changed, this, &HintPopupWindow::scheduleHeightFit);
    }
    // The transcript is shown a turn of the event loop after the change that asks for it, possibly
    // after the fit that change asked for.
    connect(m_history, &HistorySectionView::shownChanged, this, &HintPopupWindow::scheduleHeightFit);
    // The captures and the spells arrive after the popup is up, and change the lower panel's height.
    connect(model, &HintPopupViewModel::contextPathsChanged, this, [this] {
        // While the section is hidden its content does not count towards the height, and showing
        // it asks for a fit anyway.
        if (m_viewModel.showMagicClipboard()) {
            scheduleHeightFit();
        }
    });
    connect(m_viewModel.spellbookViewModel(), &SpellbookViewModel::spellsChanged, this, [this] {
        if (m_viewModel.showSpells()) {
            scheduleHeightFit();
        }
    });
    connect(model, &HintPopupViewModel::errorMessageChanged, this,
            [this] { m_errorBanner->setMessage(m_viewModel.errorMessage()); });
    connect(model, &HintPopupViewModel::warningMessageChanged, this,
            [this] { m_warningBanner->setMessage(m_viewModel.warningMessage()); });
    // Signals tell only of later changes, so the state the view model already has is put into the
    // widgets once here.
    m_errorBanner->setMessage(m_viewModel.errorMessage());
    m_warningBanner->setMessage(m_viewModel.warningMessage());
    updateTranscript();
    updateInput();
    updatePills();
    updateLowerPanel();
}

void HintPopupWindow::updateTranscript()
{
    // Only announces the change. The view gets the content by calling transcript() when it is
    // ready to draw.
    m_history->transcriptChanged(m_viewModel.isFollowUp());
}

// Collects the state into a value of its own, so the view can keep it while the view model moves
// on. The turns are an implicitly shared list, so copying them is cheap.
TranscriptState HintPopupWindow::transcript() const
{
    TranscriptState state;
    state.initialUserSelection = m_viewModel.initialUserSelection();
    state.turns = m_viewModel.turns();
    state.isPreviewEnabled = m_viewModel.isPreviewEnabled();
    state.isSpreadsheetApp = m_viewModel.isSpreadsheetApp();
    return state;
}

void HintPopupWindow::updateInput()
{
    const QList<ChatTurn>& turns = m_viewModel.turns();
    // Empty when there are no turns. Streaming is then false and the send button is the one shown.
    const std::optional<ChatTurn> lastTurn = turns.isEmpty() ? std::nullopt : std::optional(turns.last());
    m_field->setPlaceholderText(
        PopupInputTexts::placeholder(m_viewModel.currentMode(), m_viewModel.isPreviewEnabled(), lastTurn));

    const bool streaming = lastTurn && lastTurn->isStreaming;
    m_stop->setVisible(streaming);
    m_send->setVisible(!streaming);
    const SendButtonState send =
        SendButtonState::make(m_viewModel.currentMode(), m_viewModel.hintInput(), m_viewModel.lastTurnHasResponse(),
                              m_viewModel.originatingAppName());
    // Asked on every change of the conversation, many a second while an answer streams: the
    // button is drawn again only when it changes.
    if (m_sendShown == send) {
        return;
    }
    // The placeholder and the visibility are set above because they do not depend on the send
    // state alone. Anything added below runs only when that state differs from the last one drawn.
    m_sendShown = send;
    m_send->setEnabled(send.enabled);
    // It names the application in front, whose name that application chose.
    m_send->setToolTip(plainToolTip(send.tooltip));
    m_send->setIcon(symbolIcon(m_services.resources, send.symbol, send.enabled ? QColor(Qt::white) : QColor(Qt::gray),
                               9, devicePixelRatioF()));
}

// Rebuilds the row whole instead of working out what changed. The order is fixed: web search, then
// the selection, then the spell.
void HintPopupWindow::updatePills()
{
    // A pill goes away from its own close button's click: it is taken out now and deleted later.
    const auto discard = [](QWidget* widget) {
        widget->hide();
        // Leaving the parent also takes the widget out of the layout at once, so the row holds
        // just its stretch when the inserting below starts.
        widget->setParent(nullptr);
        widget->deleteLater();
    };
    for (ContextPill* pill : std::as_const(m_pills)) {
        discard(pill);
    }
    // The discarded pills are about to be deleted. Pointers left here would be discarded a second
    // time at the next rebuild, and pillTexts() would read them.
    m_pills.clear();
    if (m_webSearchSwitch) {
        discard(m_webSearchSwitch);
        m_webSearchSwitch = nullptr;
    }

    // Index of the next widget, before the trailing stretch. With web search off, a selection and
    // a spell, the switch goes to 0, the selection to 1 and the spell to 2.
    int position = 0;
    const auto add = [&](ContextPill* pill) {
        m_pills.append(pill);
        m_pillRow->insertWidget(position++, pill);
    };
    ResourceManager& resources = m_services.resources;
    if (m_viewModel.webSearchEnabled()) {
        // Closing the pill turns web search off, and the change signal brings control back into
        // this function, which then puts the switch in the pill's place.
        add(new ContextPill(resources, QStringLiteral("popup/globe"), QStringLiteral("web search"), kBlue, 0.15,
                            [this] { m_viewModel.setWebSearchEnabled(false); }));
    } else {
        m_webSearchSwitch = new QToolButton;
        m_webSearchSwitch->setObjectName(QStringLiteral("webSearch"));
        m_webSearchSwitch->setToolTip(QStringLiteral("Enable web search"));
        m_webSearchSwitch->setIcon(symbolIcon(resources, QStringLiteral("globe"),
                                              palette().color(QPalette::PlaceholderText), 11, devicePixelRatioF()));
        m_webSearchSwitch->setIconSize(QSize(11, 11));
        m_webSearchSwitch->setStyleSheet(QStringLiteral(
            "QToolButton { background: transparent; border: none; border-radius: 4px; padding: 1px 6px; }"
            "QToolButton:hover { background: rgba(30, 111, 217, 0.15); }"));
        connect(m_webSearchSwitch, &QToolButton::clicked, this, [this] { m_viewModel.setWebSearchEnabled(true); });
        // The switch takes a position in the row but is not added to m_pills, so it is kept in its
        // own member for discarding.
        m_pillRow->insertWidget(position++, m_webSearchSwitch);
    }
    const std::optional<QString> selection = m_viewModel.initialUserSelection();
    // An empty selection counts as none and gets no pill.
    if (selection && !selection->isEmpty()) {
        add(new ContextPill(resources, QString(), PopupInputTexts::selectionPill(*selection), kPurple, 0.2,
                            [this] { m_viewModel.clearInitialSelection(); }));
    }
    if (const std::optional<SpellSummary> spell = m_viewModel.selectedSpellContextItem()) {
        // The spell is copied into the callback because the local optional is gone by the time the
        // pill is closed.
        add(new ContextPill(resources, QString(), QStringLiteral("Spell: ") + spell->name, kBlue, 0.2,
                            [this, spell = *spell] { m_viewModel.removeContextItem(spell); }));
    }
}

// Texts from left to right as shown. The web search switch is not a pill and is left out.
QStringList HintPopupWindow::pillTexts() const
{
    QStringList texts;
    for (const ContextPill* pill : m_pills) {
        texts.append(pill->text());
    }
    return texts;
}

void HintPopupWindow::fillAddContextMenu()
{
    QMenu* menu = m_addContext->menu();
    // Removes the entries of the last opening, which would otherwise pile up.
    menu->clear();
    SpellbookViewModel* spellbook = m_viewModel.spellbookViewModel();
    if (!spellbook) {
        return;
    }
    for (const SpellSummary& spell : spellbook->spells()) {
        // Each action keeps its own copy of the spell, so a list that changes before the click
        // does not matter.
        menu->addAction(menuItemText(QStringLiteral("Spell: ") + spell.name), this,
                        [this, spell] { m_viewModel.addContextItem(spell); });
    }
    // A menu without items would not open at all, and the button would seem dead.
    if (menu->isEmpty()) {
        menu->addAction(noSpellsItem)->setEnabled(false);
    }
}

void HintPopupWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read from the configuration at each showing, so a preference changed while the popup was
    // hidden takes effect.
    m_viewModel.setSelectedMagicPasteModel(m_services.config.preferredPredictionModel());
    // The kept conversation announces nothing: the restore button looks again at every opening.
    m_titleBar->refresh();
    // After the layout pass that shows the window.
    QTimer::singleShot(0, this, [this] {
        focusInput();
        // This sets a timer of its own, so the fit comes a further turn after the focus.
        scheduleHeightFit();
    });
}

// Tells text from commands. "a", a shifted "A" and a space count; Ctrl+C fails on its modifier,
// Return and Escape on their control characters, and an arrow key on its empty text. The empty
// check is needed because all_of is true for an empty range.
bool HintPopupWindow::isTyping(const QKeyEvent& event)
{
    constexpr Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = event.text();
    return !text.isEmpty() && !(event.modifiers() & chords) &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

// Gets the keys that the focused child did not take, so typing while a button or a pill has the
// focus still lands in the input. Other keys, or a field that is hidden or disabled, get the usual
// handling.
void HintPopupWindow::keyPressEvent(QKeyEvent* event)
{
    if (!isTyping(*event) || !m_field->isVisible() || !m_field->isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The focus moves first, so the keys that follow go to the field directly; only this one has
    // to be passed on by hand.
    focusInput();
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                    event->count());
    QCoreApplication::sendEvent(m_field, &typed);
    event->accept();
}

bool HintPopupWindow::focusNextPrevChild(bool next)
{
    // Applied before each step because updatePills() replaces widgets, and Qt puts a new widget at
    // the end of the focus chain. Without it a fresh pill would come last for Tab, whatever its
    // place on screen.
    LayoutTabOrder::apply(this);
    return QWidget::focusNextPrevChild(next);
}

void HintPopupWindow::focusInput()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

// Merges the requests of one turn of the event loop: if the turns, the selection and the spells
// change together, the controller is asked once. Waiting also lets widgets that have just changed
// settle first.
void HintPopupWindow::scheduleHeightFit()
{
    if (m_heightFitScheduled) {
        return;
    }
    m_heightFitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the controller is called, so a change that the adjusting itself brings
        // about can schedule another fit instead of being swallowed.
        m_heightFitScheduled = false;
        if (HintPopupHost* controller = m_viewModel.controller()) {
            // The follow-up state is read when the timer fires, not when the fit was requested, so
            // the latest state counts. Without a controller the request is dropped.
            controller->adjustHeightToContent(!m_viewModel.isFollowUp());
        }
    });
}
