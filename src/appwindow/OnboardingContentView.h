#pragma once

#include "AppWindowServices.h"
#include "OnboardingModel.h"
#include "OnboardingPages.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppTabState;
class DemoOverlay;
class HoverableChecklistItem;
class OnboardingButton;
class QLabel;
class QVBoxLayout;
class ResourceManager;
class VideoPlayerView;

// The Onboarding tab: five tutorial steps with their clips, progress dots and navigation; the
// spell set-up checklist with its three demonstration overlays, and the closing recap. Made anew
// whenever the tab is shown, so it always starts at the first step.
class OnboardingContentView : public QWidget {
    Q_OBJECT
public:
    OnboardingContentView(AppTabState& tabState, std::function<void()> onComplete, const AppWindowServices& services,
                          QWidget* parent = nullptr);

    OnboardingModel& model() { return m_model; }

    void goBack() { m_model.goBack(); }
    void advanceStep() { m_model.advanceStep(); }
    void skipTutorial() { m_model.skipTutorial(); }
    void presentOverlay(OnboardingDemo demo) { m_model.setPresented(demo, true); }

    void openTutorials();
    void openSpellbookFromSummary() { m_pages.open(OnboardingHandOff::spellbookFromSummary); }
    void openSpellbook() { m_pages.open(OnboardingHandOff::spellbook); }
    void openSpellbookPersonalize() { m_pages.open(OnboardingHandOff::spellbookPersonalize); }
    void openUserNotes() { m_pages.openUserNotes(); }
    void openSlack() { m_pages.openSlack(); }
    void openDiscord() { m_pages.openDiscord(); }
    void openLinkedIn() { m_pages.openLinkedIn(); }

    // What the current step shows (null where it has none).
    QLabel* titleLabel() const { return m_title; }
    VideoPlayerView* video() const { return m_video; }
    OnboardingButton* backButton() const { return m_back; }
    OnboardingButton* primaryButton() const { return m_primary; }
    OnboardingButton* skipButton() const { return m_skip; }
    QList<QWidget*> dots() const { return m_dots; }
    QList<HoverableChecklistItem*> checklistItems() const { return m_checklist; }
    // The overlay shown for `demo`, also while it slides out.
    DemoOverlay* overlay(OnboardingDemo demo) const;
    // The inline link of the recap with this text.
    QWidget* recapLink(const QString& text) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // Gives the focus to the step's button named `name`, else to its main button.
    void focusControl(const QString& name);
    QWidget* makeStepArea(const OnboardingStepContent& content);
    QWidget* makeVideoRow(const QString& videoName);
    QWidget* makeSpellExamples();
    QWidget* makeChecklist();
    QWidget* makeRecap();
    QWidget* makeBottomBlock();
    QWidget* makeLink(const QString& text, void (OnboardingContentView::*action)());
    void showOverlay(OnboardingDemo demo, bool presented);
    void runMainAction(OnboardingDemo demo);

    AppWindowServices m_services;
    OnboardingModel m_model;
    OnboardingPages m_pages;
    ResourceManager& m_resources;

    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    VideoPlayerView* m_video = nullptr;
    OnboardingButton* m_back = nullptr;
    OnboardingButton* m_primary = nullptr;
    OnboardingButton* m_skip = nullptr;
    QList<QWidget*> m_dots;
    QList<HoverableChecklistItem*> m_checklist;
    QHash<QString, QWidget*> m_recapLinks;
    QHash<OnboardingDemo, QPointer<DemoOverlay>> m_overlays;
};
