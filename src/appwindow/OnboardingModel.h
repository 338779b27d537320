#pragma once

#include "OnboardingAction.h"
#include "platform/ShortcutText.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// What a step shows under its text.
enum class OnboardingSection { none, menuBarNote, spellExamples, checklist, recap };

struct OnboardingStepContent {
    QString title;
    QString text;
    // The step's looping clip (extension "mp4"); none for steps without one.
    std::optional<QString> videoName;
    OnboardingSection section = OnboardingSection::none;
};

// The three demonstrations the checklist opens over the page.
enum class OnboardingDemo { spellSetup, personalize, spellCasting };

// One row of the spell set-up checklist; `demo` is the overlay the row opens, none for the
// tutorials row, which hands off to the web application instead.
struct OnboardingChecklistEntry {
    QString title;
    QString description;
    QString buttonText;
    std::optional<OnboardingDemo> demo;
    bool isCompleted = false;
};

// The tutorial's state and navigation, free of any widget: the page draws it and forwards its
// buttons here. Lives as long as the page, so every new page starts at the first step with the
// checklist undone.
class OnboardingModel : public QObject {
    Q_OBJECT
public:
    // What finishing and skipping reach outside the page, in the order they run.
    struct Effects {
        std::function<void(const QString& event)> sendEvent;
        std::function<void()> onComplete;
        std::function<void()> showResources;
    };

    // `shortcutText` names the keys the texts mention.
    explicit OnboardingModel(Effects effects, ShortcutText shortcutText = {}, QObject* parent = nullptr);

    static OnboardingStepContent stepContent(OnboardingAction step, const ShortcutText& shortcutText);
    const ShortcutText& shortcutText() const { return m_shortcutText; }
    static const QString menuBarNote;
    static const QString captureNote;

    OnboardingAction currentStep() const { return m_currentStep; }
    bool showsBack() const { return m_currentStep != OnboardingAction::menu_bar; }
    bool showsSkip() const { return m_currentStep != OnboardingAction::summary; }
    bool showsCaptureNote() const { return m_currentStep == OnboardingAction::copy_paste; }
    QString primaryLabel() const;
    // Dot `index` (0 to 4) is filled for the steps passed and the current one.
    bool isDotFilled(int index) const;

    void goBack();
    void advanceStep();
    void skipTutorial();

    bool hasClickedTutorials() const { return m_hasClickedTutorials; }
    void markTutorialsClicked();

    bool isPresented(OnboardingDemo demo) const;
    bool hasVisited(OnboardingDemo demo) const;
    // Closing a demo marks its checklist row done for the life of the page.
    void setPresented(OnboardingDemo demo, bool presented);

    bool showSpellSetupVideo() const { return isPresented(OnboardingDemo::spellSetup); }
    bool showPersonalizeDemo() const { return isPresented(OnboardingDemo::personalize); }
    bool showSpellCastingDemo() const { return isPresented(OnboardingDemo::spellCasting); }
    bool hasVisitedSpellSetup() const { return hasVisited(OnboardingDemo::spellSetup); }
    bool hasVisitedPersonalize() const { return hasVisited(OnboardingDemo::personalize); }
    bool hasVisitedSpellCasting() const { return hasVisited(OnboardingDemo::spellCasting); }

    QList<OnboardingChecklistEntry> checklist() const;

Q_SIGNALS:
    void currentStepChanged(OnboardingAction step);
    void checklistChanged();
    void presentedChanged(OnboardingDemo demo, bool presented);

private:
    void setCurrentStep(OnboardingAction step);
    static int index(OnboardingDemo demo) { return static_cast<int>(demo); }

    Effects m_effects;
    ShortcutText m_shortcutText;
    OnboardingAction m_currentStep = OnboardingAction::menu_bar;
    bool m_hasClickedTutorials = false;
    bool m_presented[3] = {false, false, false};
    bool m_visited[3] = {false, false, false};
};
