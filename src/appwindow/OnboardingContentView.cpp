/*
 * Builds the tutorial page from the model's state and feeds the user's clicks back into it.
 * Navigation buttons and checklist rows call the model, whose step and checklist signals make
 * rebuild() throw away the whole content widget and create the next one. Member pointers to
 * labels, buttons, dots and links therefore last only until the next rebuild. Demonstration
 * overlays follow a separate signal and are children of the page, not of the content, so a rebuild
 * does not delete them. Opening and closing them goes through the model first, and showOverlay()
 * only reacts.
 */
#include "OnboardingContentView.h"

#include "AppTabState.h"
#include "DemoOverlay.h"
#include "EmojiText.h"
#include "HoverableChecklistItem.h"
#include "OnboardingButton.h"
#include "PageContent.h"
#include "VideoPlayerView.h"
#include "ui/AppStyle.h"

#include "core/ResourceManager.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// 16:9 within 500 × 280, low enough that the first step fits the window's usual height.
constexpr QSize kVideoSize(427, 240);

// Returns a label without a parent; the layout it is added to hands it to that layout's widget.
QLabel* textLabel(const QString& text, qreal points, QFont::Weight weight = QFont::Normal, bool secondary = false)
{
    const bool rich = EmojiText::hasEmojiSequence(text);
    auto* label = new QLabel(rich ? EmojiText::richText(text) : text);
    label->setWordWrap(true);
    label->setFont(AppStyle::systemFont(points, weight));
    // Set explicitly, because QLabel's default guesses the format: a plain text that happens to
    // look like markup would lose its tags instead of showing them.
    label->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    if (secondary) {
        // Works on a copy of the label's palette and changes one role, so its other colours stay
        // as they were.
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, AppStyle::secondaryText(colors));
        label->setPalette(colors);
    }
    return label;
}

// A panel on the control background with rounded corners, padded 16.
QFrame* panel()
{
    auto* frame = new QFrame;
    // The name ties the style sheet to this frame alone. QLabel derives from QFrame, so a bare
    // QFrame selector would also paint the background and corners on the labels inside.
    frame->setObjectName(QStringLiteral("panel"));
    frame->setStyleSheet(QStringLiteral("QFrame#panel { background: %1; border-radius: 8px; }")
                             .arg(AppStyle::controlBackground(frame->palette()).name()));
    return frame;
}

QColor quaternary(const QPalette& palette)
{
    return AppStyle::withOpacity(palette.color(QPalette::WindowText), 0.12);
}

} // namespace

// The tab state is captured by reference and the resource manager is kept as one, so both must
// outlive the page. onComplete must hold a callable, since the model runs it without a check.
OnboardingContentView::OnboardingContentView(AppTabState& tabState, std::function<void()> onComplete,
                                             const AppWindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_model({[sendEvent = services.sendEvent](const QString& event) {
                   // The service may be empty, and calling an empty std::function throws. Checking
                   // here lets the model send its events unconditionally.
                   if (sendEvent) {
                       sendEvent(event);
                   }
               },
               std::move(onComplete), [&tabState] { tabState.setSelectedTab(AppTab::resources); }},
              services.shortcutText, this)
    , m_pages(services.pageHandOff, services.workspace, services.logger, services.links)
    , m_resources(services.resources ? *services.resources : ResourceManager::shared())
    , m_layout(new QVBoxLayout(this))
{
    setAutoFillBackground(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A changed step and a changed checklist row both redraw everything; there is no partial
    // update to keep in step with the model.
    connect(&m_model, &OnboardingModel::currentStepChanged, this, &OnboardingContentView::rebuild);
    connect(&m_model, &OnboardingModel::checklistChanged, this, &OnboardingContentView::rebuild);
    connect(&m_model, &OnboardingModel::presentedChanged, this, &OnboardingContentView::showOverlay);
    // The model emits nothing while it is constructed, so the first step has to be built by hand.
    rebuild();
}

void OnboardingContentView::openTutorials()
{
    // Done whatever happens next, also when the page cannot be opened.
    m_model.markTutorialsClicked();
    // By now the mark may have rebuilt the checklist, so nothing from the old row may be used
    // here.
    m_pages.open(OnboardingHandOff::tutorials);
}

DemoOverlay* OnboardingContentView::overlay(OnboardingDemo demo) const
{
    // A demo never opened has no entry, and one whose overlay was deleted has a cleared QPointer;
    // both come back as null.
    return m_overlays.value(demo);
}

QWidget* OnboardingContentView::recapLink(const QString& text) const
{
    // The table is emptied by each rebuild and filled by the recap, so on the other steps this
    // gives null.
    return m_recapLinks.value(text);
}

namespace {

// What names a control across a rebuild of the step: the name it gives assistive technology, else
// its text.
QString controlName(const QWidget* widget)
{
    // The accessible name wins over the text. A widget that has neither, such as a scroll area,
    // yields an empty string.
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button != nullptr ? button->text() : QString();
}

} // namespace

void OnboardingContentView::rebuild()
{
    // A keyboard user keeps their place: the control of the same name in the new step, else its
    // main button.
    QWidget* focused = QApplication::focusWidget();
    // Read before the old content is hidden, because hiding a focused widget moves the focus away.
    // On the first build there is no content, so no focus is taken from elsewhere in the window.
    const bool hadFocus = m_content != nullptr && focused != nullptr && m_content->isAncestorOf(focused);
    const QString focusedName = hadFocus ? controlName(focused) : QString();
    if (m_content) {
        // Deletion waits for the event loop, so the old content must leave the layout and be
        // hidden now; otherwise two steps would share the page until then.
        m_layout->removeWidget(m_content);
        m_content->hide();
        // A button of the old step may be the one whose click got here.
        m_content->deleteLater();
    }
    // Only some steps create these, so they are reset here and stay null or empty where a step has
    // none. The title and the main button are always assigned again below.
    m_video = nullptr;
    m_dots.clear();
    m_checklist.clear();
    m_recapLinks.clear();

    const OnboardingStepContent content = OnboardingModel::stepContent(m_model.currentStep(), m_model.shortcutText());
    m_content = new QWidget;
    auto* page = new QVBoxLayout(m_content);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the step area follow the viewport's width, which is what makes its texts wrap; without
    // it the area would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As the other pages: no Tab stop of its own, it scrolls to the control Tab reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(makeStepArea(content));
    // The stretch gives the scroll area all the spare height, while the dots and buttons stay
    // below it and do not scroll away.
    page->addWidget(scroll, 1);
    page->addWidget(makeBottomBlock());
    m_layout->addWidget(m_content);
    // Comes after both halves are built, since focusControl() searches the new content and falls
    // back on the new main button.
    if (hadFocus) {
        focusControl(focusedName);
    }
}

void OnboardingContentView::focusControl(const QString& name)
{
    // The search is recursive, so it finds navigation buttons, recap links and buttons nested in
    // other widgets alike. After Back leads to the first step, no button is called Back any more,
    // and the focus lands on Next.
    const QList<QAbstractButton*> buttons = m_content->findChildren<QAbstractButton*>();
    const auto same = std::find_if(buttons.cbegin(), buttons.cend(), [&name](const QAbstractButton* button) {
        // A disabled button cannot take the focus, so it does not count as a match.
        return button->isEnabled() && controlName(button) == name;
    });
    QWidget* target = same != buttons.cend() ? *same : m_primary;
    // The Tab reason lets the style show its focus mark, as if the user had tabbed there.
    target->setFocus(Qt::TabFocusReason);
}

QWidget* OnboardingContentView::makeStepArea(const OnboardingStepContent& content)
{
    // Measured at the width it gets: its wrapped texts would otherwise ask for a scroll bar.
    auto* area = new PageContent;
    auto* header = new QVBoxLayout(area);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(32);

    m_title = textLabel(content.title, 28, QFont::Bold);
    m_title->setContentsMargins(32, 40, 32, 0);
    header->addWidget(m_title);
    QLabel* text = textLabel(content.text, 16);
    text->setContentsMargins(32, 0, 32, 0);
    header->addWidget(text);

    auto* media = new QVBoxLayout;
    media->setContentsMargins(32, 0, 32, 0);
    media->setSpacing(24);
    // A step without a clip leaves m_video null, as rebuild() set it.
    if (content.videoName) {
        media->addWidget(makeVideoRow(*content.videoName));
    }
    // There is no default case, so a compiler can warn when a new section is not handled here.
    switch (content.section) {
    case OnboardingSection::menuBarNote: {
        QLabel* note = textLabel(OnboardingModel::menuBarNote, 12, QFont::Normal, true);
        // Adds to the 32 of the surrounding layout, so the note's text starts 48 from the page's
        // left edge.
        note->setContentsMargins(16, 16, 16, 16);
        media->addWidget(note);
        break;
    }
    case OnboardingSection::spellExamples:
        media->addWidget(makeSpellExamples());
        break;
    case OnboardingSection::checklist:
        media->addWidget(makeChecklist());
        break;
    case OnboardingSection::recap:
        media->addWidget(makeRecap());
        break;
    case OnboardingSection::none:
        break;
    }
    header->addLayout(media);
    // Takes up the height left over, keeping short steps at the top instead of spread over the
    // viewport.
    header->addStretch(1);
    return area;
}

QWidget* OnboardingContentView::makeVideoRow(const QString& videoName)
{
    m_video = new VideoPlayerView(m_resources, m_services.logger);
    // The width follows from the height: 240 × 16 / 9 is 426.7, rounded to 427. The fixed size
    // also keeps the layout from moving with the clip's own dimensions.
    m_video->setFixedSize(kVideoSize);
    m_video->setCornerRadius(8);
    m_video->loadVideo(videoName, QStringLiteral("mp4"));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the clip centred at any width.
    layout->addStretch(1);
    layout->addWidget(m_video);
    layout->addStretch(1);
    return row;
}

QWidget* OnboardingContentView::makeSpellExamples()
{
    QFrame* frame = panel();
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(textLabel(QStringLiteral("🎯 Examples of what Spells can do:"), 16, QFont::DemiBold));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    const std::pair<QString, QString> examples[] = {
        {QStringLiteral("📧"), QStringLiteral("Write personalized outreach emails on LinkedIn")},
        {QStringLiteral("💼"), QStringLiteral("Generate professional responses in Slack")},
        {QStringLiteral("✍️"), QStringLiteral("Create content in your writing style")},
        {QStringLiteral("🤖"), QStringLiteral("Auto-respond to customer support tickets")},
    };
    for (const auto& [emoji, sentence] : examples) {
        auto* row = new QHBoxLayout;
        row->addWidget(textLabel(emoji, 14));
        // The stretch goes to the sentence, so the emoji keeps its narrow column and the sentence
        // wraps in the rest.
        row->addWidget(textLabel(sentence, 14), 1);
        rows->addLayout(row);
    }
    column->addLayout(rows);
    return frame;
}

QWidget* OnboardingContentView::makeChecklist()
{
    QFrame* frame = panel();
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    for (const OnboardingChecklistEntry& entry : m_model.checklist()) {
        // Copies the demo, because the entry belongs to a list that ends with the loop while the
        // action runs on a later click.
        std::function<void()> action = [this, demo = entry.demo] {
            // The tutorials row has no demo, which is how it is told apart from the three that
            // open an overlay.
            if (demo) {
                presentOverlay(*demo);
            } else {
                openTutorials();
            }
        };
        auto* item = new HoverableChecklistItem(entry.title, entry.description, entry.isCompleted, std::move(action),
                                                entry.buttonText);
        // Appended in the order of the model's checklist; showOverlay() pairs rows and entries by
        // index and depends on it.
        m_checklist << item;
        column->addWidget(item);
    }
    return frame;
}

// The action is a member function pointer, so one helper serves every link of the recap.
QWidget* OnboardingContentView::makeLink(const QString& text, void (OnboardingContentView::*action)())
{
    auto* link = new QPushButton(text);
    link->setFlat(true);
    link->setFont(AppStyle::systemFont(14, QFont::Medium));
    // A cursor of the link's own: leaving the link gives the pointer back.
    link->setCursor(Qt::PointingHandCursor);
    // Without border and padding the button sits between the labels like a word of the sentence.
    link->setStyleSheet(QStringLiteral("QPushButton { color: #0a64d8; border: none; padding: 0; }"));
    connect(link, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    // Keyed by the visible text, so link texts must differ within the recap: a second link with
    // the same text would replace the first in the table.
    m_recapLinks.insert(text, link);
    return link;
}

QWidget* OnboardingContentView::makeRecap()
{
    QFrame* frame = panel();
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(textLabel(QStringLiteral("Here's a quick recap"), 16));

    // Forms a sentence from separate widgets, since a link in the middle has to be a button of its
    // own. The closing stretch keeps the parts together at the left.
    const auto inlineRow = [](std::initializer_list<QWidget*> parts, int spacing) {
        auto* row = new QHBoxLayout;
        row->setSpacing(spacing);
        for (QWidget* part : parts) {
            row->addWidget(part, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        return row;
    };
    const auto plain = [](const QString& text) {
        QLabel* label = textLabel(text, 14);
        // These pieces stand side by side in one row, where a wrapping label could be squeezed and
        // break in mid-sentence.
        label->setWordWrap(false);
        return label;
    };
    auto* bullets = new QVBoxLayout;
    bullets->setSpacing(8);
    bullets->addLayout(
        inlineRow({plain(QStringLiteral("•")), plain(QStringLiteral("Quorbelle lives in your system tray"))}, 6));
    const ShortcutText& keys = m_model.shortcutText();
    // Both shortcuts go into one arg() call, which replaces the two places at once; chained calls
    // would also search the first shortcut's text for a placeholder.
    bullets->addLayout(inlineRow(
        {plain(QStringLiteral("•")), plain(QStringLiteral("%1 / %2 for magic copy and paste")
                                               .arg(ShortcutTexts::inSentence(keys, ShortcutName::magicCopy()),
                                                    ShortcutTexts::inSentence(keys, ShortcutName::enrichedPaste())))},
        6));
    bullets->addLayout(
        inlineRow({plain(QStringLiteral("•")),
                   plain(ShortcutTexts::inSentence(keys, ShortcutName::castSpell()) + QStringLiteral(" and")),
                   makeLink(QStringLiteral("Spellbook"), &OnboardingContentView::openSpellbookFromSummary),
                   plain(QStringLiteral("to use spells"))},
                  4));
    column->addLayout(bullets);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setContentsMargins(0, 8, 0, 8);
    column->addWidget(divider);

    auto* others = new QVBoxLayout;
    others->setSpacing(12);
    others->addWidget(textLabel(QStringLiteral("Other Resources"), 16));
    auto* numbered = new QVBoxLayout;
    numbered->setSpacing(8);
    struct Resource {
        QString number;
        QString before;
        QString link;
        void (OnboardingContentView::*action)();
        QString after;
    };
    // Each entry reads as a line, such as "1. Visit", the link "User Notes", then "for more
    // information".
    const Resource resources[] = {
        {QStringLiteral("1."), QStringLiteral("Visit"), QStringLiteral("User Notes"),
         &OnboardingContentView::openUserNotes, QStringLiteral("for more information")},
        {QStringLiteral("2."), QStringLiteral("Join our"), QStringLiteral("Slack"), &OnboardingContentView::openSlack,
         QStringLiteral("community")},
        {QStringLiteral("3."), QStringLiteral("Join our"), QStringLiteral("Discord"),
         &OnboardingContentView::openDiscord, QStringLiteral("community")},
    };
    for (const Resource& resource : resources) {
        numbered->addLayout(inlineRow({plain(resource.number), plain(resource.before),
                                       makeLink(resource.link, resource.action), plain(resource.after)},
                                      4));
    }
    others->addLayout(numbered);
    column->addLayout(others);
    return frame;
}

QWidget* OnboardingContentView::makeBottomBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    if (m_model.showsCaptureNote()) {
        QLabel* note = textLabel(OnboardingModel::captureNote, 12, QFont::Normal, true);
        note->setAlignment(Qt::AlignHCenter);
        note->setContentsMargins(32, 0, 32, 0);
        column->addWidget(note);
    }

    auto* dots = new QHBoxLayout;
    dots->setContentsMargins(32, 0, 32, 0);
    dots->setSpacing(6);
    dots->addStretch(1);
    // The bound is inclusive, so the summary has a dot too.
    for (int index = 0; index <= OnboardingActions::rawValue(OnboardingAction::summary); ++index) {
        auto* dot = new QWidget;
        // Half of 6 is the radius of 3 used below, which makes the square a circle.
        dot->setFixedSize(6, 6);
        const QColor color = m_model.isDotFilled(index) ? AppStyle::accent(palette()) : quaternary(palette());
        dot->setProperty("filled", m_model.isDotFilled(index));
        // The format with alpha matters: an unfilled dot is the text colour at 0.12, and the
        // default name() would drop that and paint it solid.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(color.name(QColor::HexArgb)));
        m_dots << dot;
        dots->addWidget(dot);
    }
    dots->addStretch(1);
    column->addLayout(dots);

    auto* navigation = new QHBoxLayout;
    navigation->setContentsMargins(32, 0, 32, 40);
    navigation->setSpacing(16);
    const QPalette colors = palette();
    // Reset before the conditions below, because a step without the button would otherwise keep a
    // pointer to the old step's button, which is about to be deleted.
    m_back = nullptr;
    m_skip = nullptr;
    if (m_model.showsBack()) {
        m_back = new OnboardingButton(QStringLiteral("← Back"),
                                      {colors.color(QPalette::Button), colors.color(QPalette::ButtonText), false});
        connect(m_back, &QAbstractButton::clicked, this, &OnboardingContentView::goBack);
        navigation->addWidget(m_back);
    }
    navigation->addStretch(1);
    // Created on every step, which focusControl() relies on when it finds no match.
    m_primary = new OnboardingButton(m_model.primaryLabel(), {AppStyle::accent(colors), Qt::white, true});
    connect(m_primary, &QAbstractButton::clicked, this, &OnboardingContentView::advanceStep);
    navigation->addWidget(m_primary);
    if (m_model.showsSkip()) {
        // A plain secondary button like Back: a grey label on a faint fill read as disabled.
        m_skip = new OnboardingButton(QStringLiteral("Skip Tutorial"),
                                      {colors.color(QPalette::Button), colors.color(QPalette::ButtonText), false});
        connect(m_skip, &QAbstractButton::clicked, this, &OnboardingContentView::skipTutorial);
        navigation->addWidget(m_skip);
    }
    column->addLayout(navigation);
    return block;
}

void OnboardingContentView::showOverlay(OnboardingDemo demo, bool presented)
{
    if (!presented) {
        // Back to the checklist entry that opened it, before the overlay and its focus go.
        const QList<OnboardingChecklistEntry> entries = m_model.checklist();
        // The second bound covers closing a demo while another step is shown: m_checklist is then
        // empty and no row is focused.
        for (int index = 0; index < entries.size() && index < m_checklist.size(); ++index) {
            // An empty optional equals no demo, so the tutorials row never matches.
            if (entries.at(index).demo == demo) {
                m_checklist.at(index)->setFocus(Qt::OtherFocusReason);
            }
        }
        if (DemoOverlay* overlay = m_overlays.value(demo)) {
            // The overlay deletes itself once it has slid out. Its hash entry stays until then and
            // afterwards holds a null pointer.
            connect(overlay, &DemoOverlay::slidOut, overlay, &QObject::deleteLater);
            overlay->slideOut();
        }
        return;
    }
    // Reached when the demo is opened again before the last overlay is gone; the new one takes
    // over its entry below.
    if (DemoOverlay* leaving = m_overlays.value(demo)) {
        leaving->deleteLater();
    }
    // The last branch takes whatever is neither of the first two, so a new demo needs a branch of
    // its own.
    const DemoOverlayContent content = demo == OnboardingDemo::spellSetup ? DemoOverlayContent::SpellSetupVideoView()
                                       : demo == OnboardingDemo::personalize
                                           ? DemoOverlayContent::PersonalizeVideoView()
                                           : DemoOverlayContent::SpellCastingDemoView(m_model.shortcutText());
    auto* overlay = new DemoOverlay(content, m_resources, m_services.logger, this);
    // The overlay is in no layout, so it is fitted by hand here and in resizeEvent().
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
    overlay->slideIn();
    m_overlays.insert(demo, overlay);
    // Asks the model instead of closing directly. The model clears its flag, and its signal comes
    // back to showOverlay() with false.
    connect(overlay, &DemoOverlay::closeRequested, this, [this, demo] { m_model.setPresented(demo, false); });
    connect(overlay, &DemoOverlay::mainActionTriggered, this, [this, demo] { runMainAction(demo); });
}

void OnboardingContentView::runMainAction(OnboardingDemo demo)
{
    switch (demo) {
    case OnboardingDemo::spellSetup:
        openSpellbook();
        break;
    case OnboardingDemo::personalize:
        openSpellbookPersonalize();
        break;
    case OnboardingDemo::spellCasting:
        openLinkedIn();
        break;
    }
}

void OnboardingContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (DemoOverlay* overlay : m_overlays) {
        // Entries of deleted overlays remain in the hash as null pointers.
        if (overlay) {
            overlay->resize(size());
        }
    }
}
