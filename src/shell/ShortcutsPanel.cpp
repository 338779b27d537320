/*
 * Builds the settings panel in code and ties each row to the global hotkeys through signals. The
 * constructor walks the owner's list of names, and makeRow gives each one a recorder and a line
 * for problems. A recorder writes a new binding to GlobalHotkeys itself, so the panel has no save
 * step and holds no bindings. Reset and closing are passed on to ShortcutsWindow, which the panel
 * keeps by reference and which must therefore outlive it.
 */
#include "ShortcutsPanel.h"

#include "ShortcutRecorder.h"
#include "ShortcutsWindow.h"
#include "platform/GlobalHotkeys.h"
#include "ui/DialogKeys.h"
#include "ui/FocusRing.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

ShortcutsPanel::ShortcutsPanel(ShortcutsWindow& owner, GlobalHotkeys& hotkeys)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_owner(owner)
    , m_hotkeys(hotkeys)
{
    // Closing deletes the panel, so a pointer to it is good only until then; the owner watches it
    // through a QPointer and builds a new panel for each show.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(10);
    stack->setContentsMargins(20, 20, 20, 20);

    auto* heading = new QLabel(QStringLiteral("Keyboard Shortcuts"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() + 2);
    heading->setFont(headingFont);
    stack->addWidget(heading, 0, Qt::AlignHCenter);

    auto* help = new QLabel(QStringLiteral(
        "Configure keyboard shortcuts for Quorbelle actions. Click on a shortcut field and press your desired key "
        "combination. Clear a shortcut to reset it to default."));
    help->setWordWrap(true);
    help->setFixedWidth(450);
    QFont helpFont = help->font();
    // Floating-point arithmetic from left to right: a 13 point font becomes 11 points, a 10 point
    // font about 8.5.
    helpFont.setPointSizeF(helpFont.pointSizeF() * 11 / 13);
    help->setFont(helpFont);
    QPalette helpPalette = help->palette();
    helpPalette.setColor(QPalette::WindowText, helpPalette.color(QPalette::PlaceholderText));
    help->setPalette(helpPalette);
    stack->addWidget(help, 0, Qt::AlignHCenter);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(16);
    for (const ShortcutName& name : owner.allShortcutNames) {
        rows->addWidget(makeRow(name));
    }
    // The rows were added to a layout that had no widget yet; joining it to the panel's layout
    // here makes the panel their parent and so their owner.
    stack->addLayout(rows);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* reset = new QPushButton(QStringLiteral("Reset All to Defaults"));
    connect(reset, &QPushButton::clicked, this, [this] { m_owner.resetAllShortcuts(); });
    buttons->addWidget(reset, 0, Qt::AlignVCenter);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->addStretch();
    // Escape closes the panel; a recorder that is recording keeps its Escape to itself.
    (new DialogKeys(this))->setOnEscape([this] { close(); });
    // The fields draw no focus of their own.
    new FocusRing(this);
    // The panel grows to its content rather than squeeze the rows.
    resize(540, std::max(340, sizeHint().height()));
}

// Returns a row without a parent: the caller has to put it in a layout or own it. The handlers of
// the row share one string, the last refusal, and each signal leads back to the same showProblem.
QWidget* ShortcutsPanel::makeRow(const ShortcutName& name)
{
    auto* row = new QWidget;
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    auto* label = new QLabel(ShortcutsWindow::rowLabel(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(120);
    grid->addWidget(label, 0, 0);
    auto* recorder = new ShortcutRecorder(m_hotkeys, name);
    grid->addWidget(recorder, 0, 1);
    // The empty third column takes the spare width, which keeps the recorder beside its label; the
    // problem text spans columns 1 and 2 and so has more room before it wraps.
    grid->setColumnStretch(2, 1);

    // Under the row: why the binding does not work, when it does not.
    auto* problem = new QLabel;
    QFont problemFont = problem->font();
    problemFont.setPointSizeF(problemFont.pointSizeF() * 11 / 13);
    problem->setFont(problemFont);
    problem->setWordWrap(true);
    QPalette problemPalette = problem->palette();
    problemPalette.setColor(QPalette::WindowText, QColor(0xC0, 0x39, 0x2B));
    problem->setPalette(problemPalette);
    grid->addWidget(problem, 1, 1, 1, 2);
    // A refused recording is said until the next one; the binding's own problem otherwise.
    auto refusal = std::make_shared<QString>();
    // Copied into both handlers below, which is why the refusal is held by a shared pointer: each
    // copy must see the same string. An empty text hides the line, so a working row takes no space
    // for it.
    auto showProblem = [this, problem, name, refusal] {
        const QString text = !refusal->isEmpty() ? *refusal : GlobalHotkeys::problemText(m_hotkeys.problem(name));
        problem->setText(text);
        problem->setVisible(!text.isEmpty());
    };
    // With no holder the string is emptied, and the line falls back to the binding's own problem,
    // if there is one.
    connect(recorder, &ShortcutRecorder::refusalChanged, problem,
            [showProblem, refusal](const StoredShortcut& shortcut, const std::optional<ShortcutName>& holder) {
                *refusal = holder ? ShortcutsWindow::refusalText(shortcut, *holder) : QString();
                showProblem();
            });
    // The signal comes for every shortcut, hence the test of the name. With the label as context,
    // the connection ends when the panel is deleted, though the hotkeys live on.
    connect(&m_hotkeys, &GlobalHotkeys::problemChanged, problem, [showProblem, name](const ShortcutName& changed) {
        if (changed == name) {
            showProblem();
        }
    });
    // A problem that arose before the panel was built sends no signal now, so it is asked for
    // once.
    showProblem();
    return row;
}

void ShortcutsPanel::showInFront()
{
    // Centres on the area that docks and task bars leave free. With 1920x1040 free and a 540x340
    // panel, (959, 519) minus (269, 169) puts the corner at (690, 350).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void ShortcutsPanel::closeEvent(QCloseEvent* event)
{
    // The owner is told first, while the rows still exist, so bindings it gives back can still
    // show in them.
    m_owner.windowWillClose(this);
    QWidget::closeEvent(event);
}
