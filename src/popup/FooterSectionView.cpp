/*
 * Shows the view model's mode, model and generation status in one row and sends menu choices back
 * to it. The view keeps no copy of that state: a choice goes to the view model, whose change
 * signals lead to refresh, which reads everything again. What it does own is the dot animation,
 * started and stopped by turnsChanged and advanced by a timer that also ends in refresh. The view
 * model and the logger are held by reference and have to outlive the view.
 */
#include "FooterSectionView.h"

#include "FooterMenuButton.h"
#include "HintPopupViewModel.h"
#include "PopupTint.h"
#include "core/Logger.h"
#include "ui/Symbol.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace {

// The caption-2 size of the design.
constexpr int kCaption2Pixels = 11;

} // namespace

// The order here is the order of the mode menu. The list is built once, on the first call.
const QStringList& FooterSectionView::modes()
{
    static const QStringList all = {HintPopupViewModel::writeMode, HintPopupViewModel::askMode,
                                    HintPopupViewModel::agentMode};
    return all;
}

QString FooterSectionView::modeSymbol(const QString& mode)
{
    if (mode == HintPopupViewModel::writeMode) {
        return QStringLiteral("pencil");
    }
    if (mode == HintPopupViewModel::askMode) {
        return QStringLiteral("bubble.left");
    }
    if (mode == HintPopupViewModel::agentMode) {
        return QStringLiteral("infinity");
    }
    return QStringLiteral("questionmark");
}

// Looks the keys up afresh on each call, so a remapped shortcut shows at the next refresh. A
// shortcut without keys gives an empty hint, which the button leaves out.
QString FooterSectionView::modeHint(const QString& mode, const ShortcutText& shortcutText)
{
    const auto keys = [&](const ShortcutName& name) {
        return ShortcutTexts::keys(shortcutText, name).value_or(QString());
    };
    if (mode == HintPopupViewModel::writeMode) {
        return keys(ShortcutName::writeMode());
    }
    if (mode == HintPopupViewModel::askMode) {
        return keys(ShortcutName::showChat());
    }
    if (mode == HintPopupViewModel::agentMode) {
        return keys(ShortcutName::agentMode());
    }
    return QStringLiteral("Alt");
}

// Steps through three states and back to firstDots; a value it does not know also leads to
// firstDots. The blank in ".. " pads it to three characters, like "...".
QString FooterSectionView::nextDots(const QString& dots)
{
    if (dots == firstDots) {
        return QStringLiteral(".. ");
    }
    if (dots == QStringLiteral(".. ")) {
        return QStringLiteral("...");
    }
    return firstDots;
}

std::optional<QString> FooterSectionView::statusText(const std::optional<QString>& generationStatus,
                                                     const QString& dots, bool isPreviewEnabled)
{
    // A running generation takes precedence over the preview notice. The dots replace the "..."
    // inside the status: "Thinking..." with ".. " becomes "Thinking.. ", and a status without
    // "..." stays as it is.
    if (generationStatus) {
        QString text = *generationStatus;
        return text.replace(QStringLiteral("..."), dots);
    }
    if (!isPreviewEnabled) {
        return previewOffText;
    }
    return std::nullopt;
}

FooterSectionView::FooterSectionView(HintPopupViewModel& viewModel, Logger& logger, ShortcutText shortcutText,
                                     QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_logger(logger)
    , m_shortcutText(std::move(shortcutText))
    , m_modePicker(new FooterMenuButton(true, kCaption2Pixels, this))
    , m_modelPicker(new FooterMenuButton(false, kCaption2Pixels, this))
    , m_status(PopupTint::secondaryLabel(QString(), kCaption2Pixels, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(m_modePicker);
    row->addWidget(m_modelPicker);
    row->addSpacing(4);
    row->addStretch(1);
    row->addWidget(m_status);

    m_modelPicker->setToolTip(modelToolTip);

    // Both menus have to exist before the first refresh, which reads the actions of the model menu
    // without testing for it.
    rebuildModeMenu();
    rebuildModelMenu();
    m_dotAnimationTimer.setInterval(dotInterval);
    // A tick refreshes the whole row, but the pickers return early when their content is the same,
    // so as a rule only the status text changes.
    connect(&m_dotAnimationTimer, &QTimer::timeout, this, [this] {
        m_animatedDots = nextDots(m_animatedDots);
        refresh();
    });
    connect(&m_viewModel, &HintPopupViewModel::turnsChanged, this, &FooterSectionView::turnsChanged);
    connect(&m_viewModel, &HintPopupViewModel::currentModeChanged, this, &FooterSectionView::refresh);
    connect(&m_viewModel, &HintPopupViewModel::selectedMagicPasteModelChanged, this, &FooterSectionView::refresh);
    connect(&m_viewModel, &HintPopupViewModel::isPreviewEnabledChanged, this, &FooterSectionView::refresh);
    refresh();
}

void FooterSectionView::rebuildModeMenu()
{
    // The picker is the menu's parent and so deletes it; setMenu does not take ownership.
    auto* menu = new QMenu(m_modePicker);
    for (const QString& mode : modes()) {
        QAction* item = menu->addAction(mode + QStringLiteral(" Mode"));
        item->setData(mode);
        item->setIcon(Symbol::icon(modeSymbol(mode), palette().color(QPalette::WindowText)));
        // The mode is copied into the handler, as the loop variable is gone by the time an item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, mode] {
            m_viewModel.switchToMode(mode);
            QLOG(m_logger, LogLevel::debug, "footerSectionView", QStringLiteral("Selected mode: ") + mode);
        });
    }
    m_modePicker->setMenu(menu);
}

void FooterSectionView::rebuildModelMenu()
{
    auto* menu = new QMenu(m_modelPicker);
    // Checkable items, so the menu shows which model is in use.
    auto* choices = new QActionGroup(menu);
    for (const LLMModel& model : m_viewModel.availableMagicPasteModels()) {
        QAction* item = menu->addAction(model.displayName());
        item->setCheckable(true);
        choices->addAction(item);
        connect(item, &QAction::triggered, this, [this, model] { m_viewModel.selectMagicPasteModel(model); });
    }
    m_modelPicker->setMenu(menu);
}

void FooterSectionView::refresh()
{
    const QString& mode = m_viewModel.currentMode();
    m_modePicker->setContent(modeSymbol(mode), mode, modeHint(mode, m_shortcutText));
    const std::optional<LLMModel> model = m_viewModel.selectedMagicPasteModel();
    m_modelPicker->setContent(QStringLiteral("brain"), model ? model->displayName() : noModelText, QString());
    const QList<QAction*> modelItems = m_modelPicker->menu()->actions();
    const QList<LLMModel>& models = m_viewModel.availableMagicPasteModels();
    // Pairs menu items and models by position, so the view model's list has to keep the order it
    // had when the menu was built. The double bound keeps the index valid if the lengths differ.
    // Without a selected model no item matches and none is checked.
    for (qsizetype i = 0; i < modelItems.size() && i < models.size(); ++i) {
        modelItems[i]->setChecked(model == models[i]);
    }

    const std::optional<QString> status =
        statusText(m_viewModel.generationStatusText(), m_animatedDots, m_viewModel.isPreviewEnabled());
    m_status->setText(status.value_or(QString()));
    // Hidden rather than just emptied when there is neither a status nor a notice.
    m_status->setVisible(status.has_value());
    // The tooltip explains the preview notice, so it is cleared while a generation status takes
    // its place.
    m_status->setToolTip(!m_viewModel.generationStatusText() && status ? previewOffToolTip : QString());
}

void FooterSectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A shortcut may have been remapped while the popup was away; nothing announces that here.
    refresh();
}

// The dots run while a turn is being generated; the next change of the turns after that puts
// them back at rest.
void FooterSectionView::turnsChanged()
{
    if (m_viewModel.generationStatusText()) {
        // The turns change again and again during an answer. Starting a running timer would begin
        // its interval anew, so frequent changes could hold the dots still; they would also jump
        // back to the first state.
        if (!m_dotAnimationTimer.isActive()) {
            m_animatedDots = firstDots;
            m_dotAnimationTimer.start();
        }
    } else {
        m_dotAnimationTimer.stop();
        m_animatedDots = restingDots;
    }
    // Needed in both cases, since the turns decide the status text; it comes after the dots are
    // set so that the text uses the new ones.
    refresh();
}
