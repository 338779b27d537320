/*
 * Drives the tutorial's model without any window and checks its step order, its texts, and the
 * effects it sends out. The model gets its effects as callbacks, which a log here turns into one
 * ordered list of strings, so a test can compare both what happened and in which order. Moving
 * between steps and opening or closing demos leaves that list empty; skipping and finishing add to
 * it. The checklist is built from the model's state, with one row following the tutorials click
 * and three following their demos.
 */
#include "appwindow/OnboardingModel.h"
#include "ShortcutKeysAsShipped.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records every effect of the tutorial in the order it happened.
struct EffectLog {
    QStringList effects;

    // The callbacks keep a pointer to this log, so it must stay in place and outlive the model.
    // The tests ensure this by declaring the log first.
    OnboardingModel::Effects effectsRecorded()
    {
        return {[this](const QString& event) { effects << QStringLiteral("event:") + event; },
                [this] { effects << QStringLiteral("onComplete"); },
                [this] { effects << QStringLiteral("tab:resources"); }};
    }
};

QList<bool> dots(const OnboardingModel& model)
{
    QList<bool> filled;
    // One dot for each of the five steps, read from left to right, so a result can be compared
    // with a plain list.
    for (int index = 0; index < 5; ++index) {
        filled << model.isDotFilled(index);
    }
    return filled;
}

} // namespace

TEST(OnboardingModelTest, StepsAreMadeOnlyFromTheirRawValues)
{
    const std::pair<int, std::optional<OnboardingAction>> cases[] = {
        {0, OnboardingAction::menu_bar},
        {1, OnboardingAction::copy_paste},
        {2, OnboardingAction::spell_intro},
        {3, OnboardingAction::spell_setup},
        {4, OnboardingAction::summary},
        {5, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [raw, step] : cases) {
        // The raw numbers are the step order, 0 to 4. A number just outside either end gives an
        // empty optional rather than the nearest step.
        EXPECT_EQ(OnboardingActions::fromRawValue(raw), step) << raw;
    }
}

TEST(OnboardingModelTest, EachStepShowsItsTitleVideoAndSection)
{
    struct Case {
        OnboardingAction step;
        QString title;
        // Empty for a step that shows no video; the comparison then also fails if the step names
        // one.
        std::optional<QString> video;
        OnboardingSection section;
    };
    const Case cases[] = {
        {OnboardingAction::menu_bar, QStringLiteral("Where to find Quorbelle?"), QStringLiteral("onboarding-menu-bar"),
         OnboardingSection::menuBarNote},
        {OnboardingAction::copy_paste, QStringLiteral("Magic Copy & Paste 🪄"),
         QStringLiteral("onboarding-maps-to-spreadsheet"), OnboardingSection::none},
        {OnboardingAction::spell_intro,
         QString::fromUtf8("Spells: Teach Quorbelle Your Style \xF0\x9F\xA7\x99\xE2\x80\x8D\xE2\x99\x82\xEF\xB8\x8F"),
         std::nullopt, OnboardingSection::spellExamples},
        {OnboardingAction::spell_setup, QStringLiteral("Setup Your Spells! 🎯"), std::nullopt,
         OnboardingSection::checklist},
        {OnboardingAction::summary, QStringLiteral("You're all set! 🎉"), std::nullopt, OnboardingSection::recap},
    };
    for (const Case& c : cases) {
        const OnboardingStepContent content = OnboardingModel::stepContent(c.step, shortcutKeysAsShipped());
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.videoName, c.video) << c.title.toStdString();
        EXPECT_EQ(content.section, c.section) << c.title.toStdString();
        EXPECT_FALSE(content.text.isEmpty());
        // Linux has a system tray, and no one needs telling that Alt is the Alt key.
        EXPECT_FALSE(content.text.contains(QStringLiteral("menu bar"))) << c.title.toStdString();
        EXPECT_FALSE(content.text.contains(QStringLiteral("Alt key"))) << c.title.toStdString();
    }
    // The note is a constant apart from the step texts, so the loop above does not cover it.
    EXPECT_FALSE(OnboardingModel::menuBarNote.contains(QStringLiteral("⌘")));
    EXPECT_FALSE(OnboardingModel::menuBarNote.contains(QStringLiteral("menu bar")));
    EXPECT_TRUE(OnboardingModel::menuBarNote.endsWith(QStringLiteral("from your applications menu.")));
}

TEST(OnboardingModelTest, NextWalksTheStepsSilentlyAndTheFifthPressFinishesInOrder)
{
    EffectLog log;
    OnboardingModel model(log.effectsRecorded());
    EXPECT_EQ(model.currentStep(), OnboardingAction::menu_bar);
    EXPECT_EQ(dots(model), QList<bool>({true, false, false, false, false}));
    EXPECT_FALSE(model.showsBack());
    EXPECT_TRUE(model.showsSkip());
    EXPECT_EQ(model.primaryLabel(), QStringLiteral("Next →"));

    // The first step is left out, as the model starts there; four presses reach the summary.
    const OnboardingAction walk[] = {OnboardingAction::copy_paste, OnboardingAction::spell_intro,
                                     OnboardingAction::spell_setup, OnboardingAction::summary};
    for (OnboardingAction next : walk) {
        model.advanceStep();
        EXPECT_EQ(model.currentStep(), next);
        EXPECT_TRUE(model.showsBack());
        // The capture note belongs to the copy and paste step alone, so it must appear after the
        // first press and be gone after the second.
        EXPECT_EQ(model.showsCaptureNote(), next == OnboardingAction::copy_paste);
    }
    EXPECT_TRUE(log.effects.isEmpty());
    EXPECT_FALSE(model.showsSkip());
    EXPECT_EQ(model.primaryLabel(), QStringLiteral("See Resources"));

    // On the summary there is no next step, so the same call finishes instead. The event comes
    // first, then the completion callback, then the switch to the resources tab, and the step
    // stays where it is.
    model.advanceStep();
    EXPECT_EQ(log.effects, QStringList({QStringLiteral("event:onboarding_completed"), QStringLiteral("onComplete"),
                                        QStringLiteral("tab:resources")}));
    EXPECT_EQ(model.currentStep(), OnboardingAction::summary);
}

TEST(OnboardingModelTest, BackStepsOneBackAndStopsAtTheFirstStep)
{
    EffectLog log;
    OnboardingModel model(log.effectsRecorded());
    // Skipping is the short way to the last step; it leaves one event in the log, which the final
    // check has to expect.
    model.skipTutorial();
    // The first step is listed twice: the fourth press reaches it and the fifth must stay there.
    const OnboardingAction back[] = {OnboardingAction::spell_setup, OnboardingAction::spell_intro,
                                     OnboardingAction::copy_paste, OnboardingAction::menu_bar,
                                     OnboardingAction::menu_bar};
    for (OnboardingAction previous : back) {
        model.goBack();
        EXPECT_EQ(model.currentStep(), previous);
    }
    // Going back adds no effect of its own, so the skip's event is still the only entry.
    EXPECT_EQ(log.effects, QStringList({QStringLiteral("event:onboarding_skipped")}));
}

TEST(OnboardingModelTest, SkipShowsTheSummaryWithoutFinishing)
{
    EffectLog log;
    OnboardingModel model(log.effectsRecorded());
    model.skipTutorial();
    EXPECT_EQ(model.currentStep(), OnboardingAction::summary);
    // Dots fill up to the current position, not by steps seen: the steps in between were jumped
    // over and still count as filled.
    EXPECT_EQ(dots(model), QList<bool>({true, true, true, true, true}));
    EXPECT_EQ(log.effects, QStringList({QStringLiteral("event:onboarding_skipped")}));

    // Finishing from there is the user's own press, every time.
    model.advanceStep();
    // The second press repeats all the effects, because finishing neither leaves the summary nor
    // blocks another finish.
    model.advanceStep();
    EXPECT_EQ(log.effects.count(QStringLiteral("onComplete")), 2);
    EXPECT_EQ(log.effects.count(QStringLiteral("event:onboarding_completed")), 2);
}

TEST(OnboardingModelTest, ClosingADemoMarksItsItemDoneForGood)
{
    EffectLog log;
    OnboardingModel model(log.effectsRecorded());
    const OnboardingDemo demos[] = {OnboardingDemo::personalize, OnboardingDemo::spellSetup,
                                    OnboardingDemo::spellCasting};
    for (OnboardingDemo demo : demos) {
        model.setPresented(demo, true);
        EXPECT_TRUE(model.isPresented(demo));
        EXPECT_FALSE(model.hasVisited(demo)) << "opening alone does not count";
        // Closing is what marks the demo as visited. The mark is kept apart from the presented
        // state, so opening the demo again does not clear it.
        model.setPresented(demo, false);
        EXPECT_TRUE(model.hasVisited(demo));
        model.setPresented(demo, true);
        EXPECT_TRUE(model.hasVisited(demo)) << "opening again keeps it done";
    }

    // Rows 2 to 4 follow their demos; row 1 only the tutorials click.
    const QList<OnboardingChecklistEntry> rows = model.checklist();
    // Stops the test here on a wrong size, since the lines below index the list directly.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_FALSE(rows[0].isCompleted);
    EXPECT_EQ(rows[1].demo, OnboardingDemo::personalize);
    EXPECT_EQ(rows[2].demo, OnboardingDemo::spellSetup);
    EXPECT_EQ(rows[3].demo, OnboardingDemo::spellCasting);
    EXPECT_TRUE(rows[1].isCompleted && rows[2].isCompleted && rows[3].isCompleted);
    // The list read above is a snapshot and does not change with this call, so the next check asks
    // the model for a new one.
    model.markTutorialsClicked();
    EXPECT_TRUE(model.checklist()[0].isCompleted);
    EXPECT_TRUE(log.effects.isEmpty());
}
