/*
 * Keeps the tutorial's current step, the open and visited demos and the tutorials mark, and
 * announces each change by a signal. Setters store the new value before they emit, because
 * listeners read the state back while the signal runs. Repeating a value emits nothing, so the
 * page is not rebuilt without need. Texts and checklist rows are made on request from this state
 * and the shortcut texts, and what reaches outside goes through the effects.
 */
#include "OnboardingModel.h"

const QString OnboardingModel::menuBarNote = QStringLiteral(
    "* If you can't see Quorbelle in the system tray, it may be hidden due to a full system tray. Don't worry! "
    "Quorbelle is still running. You can always launch Quorbelle from your applications menu.");

const QString OnboardingModel::captureNote =
    QStringLiteral("Only the active window (or highlighted text) will be captured!");

// The three effects are called without a check, so each must hold a function.
OnboardingModel::OnboardingModel(Effects effects, ShortcutText shortcutText, QObject* parent)
    : QObject(parent)
    , m_effects(std::move(effects))
    , m_shortcutText(std::move(shortcutText))
{
}

// Depends on its arguments alone, so a step's texts can be had without a model.
OnboardingStepContent OnboardingModel::stepContent(OnboardingAction step, const ShortcutText& shortcutText)
{
    switch (step) {
    case OnboardingAction::menu_bar:
        return {
            QStringLiteral("Where to find Quorbelle?"),
            QStringLiteral("Quorbelle lives in your system tray. Look for the Quorbelle icon in the tray area of "
                           "your panel.\n\nUse the menu to access tutorials, settings, and all Quorbelle features."),
            QStringLiteral("onboarding-menu-bar"), OnboardingSection::menuBarNote};
    case OnboardingAction::copy_paste:
        return {QStringLiteral("Magic Copy & Paste 🪄"),
                QStringLiteral("Press %1 to copy anything with AI superpowers.\nPress %2 to paste it "
                               "intelligently anywhere.")
                    .arg(ShortcutTexts::inSentence(shortcutText, ShortcutName::magicCopy()),
                         ShortcutTexts::inSentence(shortcutText, ShortcutName::enrichedPaste())),
                QStringLiteral("onboarding-maps-to-spreadsheet"), OnboardingSection::none};
    case OnboardingAction::spell_intro:
        // The man mage: mage, joiner, male sign, emoji selector.
        return {QStringLiteral("Spells: Teach Quorbelle Your Style ") +
                    QString::fromUtf8("\U0001F9D9\u200D\u2642\uFE0F"),
                QStringLiteral("Spells allow you to teach Quorbelle how to respond in different applications.\n\n"
                               "Create personalized responses for LinkedIn, Gmail, Slack, and more!"),
                std::nullopt, OnboardingSection::spellExamples};
    case OnboardingAction::spell_setup:
        return {QStringLiteral("Setup Your Spells! 🎯"),
                QStringLiteral("Complete these steps to unlock the full power of Quorbelle Spells:"), std::nullopt,
                OnboardingSection::checklist};
    case OnboardingAction::summary:
        return {QStringLiteral("You're all set! 🎉"),
                QStringLiteral("Congratulations, you've completed the Quorbelle onboarding!"), std::nullopt,
                OnboardingSection::recap};
    }
    // Reached only for a value outside the enumeration; the result is then empty, with no clip and
    // no section.
    return {};
}

QString OnboardingModel::primaryLabel() const
{
    return m_currentStep == OnboardingAction::summary ? QStringLiteral("See Resources") : QStringLiteral("Next →");
}

bool OnboardingModel::isDotFilled(int index) const
{
    // On a step with raw value 2, dots 0, 1 and 2 are filled, 3 and 4 are not.
    return index <= OnboardingActions::rawValue(m_currentStep);
}

void OnboardingModel::goBack()
{
    const int previous = OnboardingActions::rawValue(m_currentStep) - 1;
    // Before the first step there is no value to convert, so the fallback gives the first step
    // again and setCurrentStep() ignores it.
    setCurrentStep(OnboardingActions::fromRawValue(previous).value_or(OnboardingAction::menu_bar));
}

void OnboardingModel::advanceStep()
{
    if (m_currentStep != OnboardingAction::summary) {
        // Dereferenced without a check: the summary is excluded above, and the raw values must run
        // without gaps up to it.
        setCurrentStep(*OnboardingActions::fromRawValue(OnboardingActions::rawValue(m_currentStep) + 1));
        return;
    }
    // Finishing leaves the step where it is: the window moves on to Resources.
    m_effects.sendEvent(QStringLiteral("onboarding_completed"));
    m_effects.onComplete();
    m_effects.showResources();
}

void OnboardingModel::skipTutorial()
{
    // Skipping does not complete the tutorial. It jumps to the summary, and onComplete runs only
    // if the user goes on from there.
    m_effects.sendEvent(QStringLiteral("onboarding_skipped"));
    setCurrentStep(OnboardingAction::summary);
}

void OnboardingModel::setCurrentStep(OnboardingAction step)
{
    if (step == m_currentStep) {
        return;
    }
    m_currentStep = step;
    Q_EMIT currentStepChanged(step);
}

void OnboardingModel::markTutorialsClicked()
{
    // Only the first click emits, so opening the tutorials again does not rebuild the page.
    if (!m_hasClickedTutorials) {
        m_hasClickedTutorials = true;
        Q_EMIT checklistChanged();
    }
}

bool OnboardingModel::isPresented(OnboardingDemo demo) const
{
    // The enumerator's integer value is the array index, so both arrays must grow with
    // OnboardingDemo.
    return m_presented[index(demo)];
}

bool OnboardingModel::hasVisited(OnboardingDemo demo) const
{
    return m_visited[index(demo)];
}

void OnboardingModel::setPresented(OnboardingDemo demo, bool presented)
{
    // A second close request, for instance while the overlay still slides out, ends here.
    if (m_presented[index(demo)] == presented) {
        return;
    }
    m_presented[index(demo)] = presented;
    Q_EMIT presentedChanged(demo, presented);
    // Follows presentedChanged on purpose: the page first returns the focus to the row, then
    // checklistChanged rebuilds it with the row done. Opening and closing personalize sets
    // m_visited[1] and emits once; closing it a second time leaves the checklist alone.
    if (!presented && !m_visited[index(demo)]) {
        m_visited[index(demo)] = true;
        Q_EMIT checklistChanged();
    }
}

QList<OnboardingChecklistEntry> OnboardingModel::checklist() const
{
    // The order here is the order on the page. The list is a snapshot, so completion marks are
    // current only as of the call.
    return {
        {QStringLiteral("Check out full tutorials"), QStringLiteral("Learn more about spells and how to use them"),
         QStringLiteral("Open full tutorial"), std::nullopt, m_hasClickedTutorials},
        {QStringLiteral("Set up Personalization"),
         QStringLiteral("Add your info to personalize Quorbelle's text generation"),
         QStringLiteral("Open Personalize Demo"), OnboardingDemo::personalize, hasVisitedPersonalize()},
        {QStringLiteral("Create and activate a spell"), QStringLiteral("Set up your first spell in the Spellbook"),
         QStringLiteral("Open Spellbook"), OnboardingDemo::spellSetup, hasVisitedSpellSetup()},
        {QStringLiteral("Trigger a spell with ") + ShortcutTexts::inSentence(m_shortcutText, ShortcutName::castSpell()),
         QStringLiteral("Cast your first spell in any application"), QStringLiteral("Try spell casting"),
         OnboardingDemo::spellCasting, hasVisitedSpellCasting()},
    };
}
