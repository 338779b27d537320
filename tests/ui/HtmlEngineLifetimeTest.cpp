#include "ui/HtmlEngineLifetime.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Two stand-ins for views: only their addresses count.
int popupTranscript;
int resultPreview;

class HtmlEngineLifetimeTest : public ::testing::Test {
protected:
    // Waits out the countdown; whether the views and then the engine were told to let go, once each.
    bool releasedInOrder()
    {
        QStringList order;
        const QObject listening;
        QObject::connect(&lifetime, &HtmlEngineLifetime::releaseViews, &listening,
                         [&] { order << QStringLiteral("views"); });
        QObject::connect(&lifetime, &HtmlEngineLifetime::releaseEngine, &listening,
                         [&] { order << QStringLiteral("engine"); });
        QSignalSpy engine(&lifetime, &HtmlEngineLifetime::releaseEngine);
        return engine.wait(5000) && order == QStringList{QStringLiteral("views"), QStringLiteral("engine")};
    }

    HtmlEngineLifetime lifetime{10ms};
};

TEST_F(HtmlEngineLifetimeTest, TheEngineGoesAQuietWhileAfterTheLastViewWasHidden)
{
    lifetime.pageMade();
    lifetime.viewShown(&popupTranscript);
    lifetime.pageMade();
    lifetime.viewShown(&resultPreview);
    EXPECT_FALSE(lifetime.isCountingDown());

    lifetime.viewHidden(&popupTranscript);
    EXPECT_FALSE(lifetime.isCountingDown()) << "the preview is still on screen";
    lifetime.viewHidden(&resultPreview);
    EXPECT_TRUE(lifetime.isCountingDown());
    lifetime.viewShown(&popupTranscript);
    EXPECT_FALSE(lifetime.isCountingDown()) << "shown again before the while was over";
    lifetime.viewHidden(&popupTranscript);

    EXPECT_TRUE(releasedInOrder());
    lifetime.viewHidden(&popupTranscript);
    lifetime.viewHidden(&resultPreview);
    EXPECT_FALSE(lifetime.isCountingDown()) << "nothing is left to let go";
}

TEST_F(HtmlEngineLifetimeTest, APageNeverShownIsLetGoToo)
{
    lifetime.pageMade();
    EXPECT_TRUE(releasedInOrder());
}

TEST_F(HtmlEngineLifetimeTest, WithoutAPageNothingCountsDown)
{
    // Views shown as text, where the engine cannot be loaded.
    lifetime.viewShown(&popupTranscript);
    lifetime.viewHidden(&popupTranscript);
    EXPECT_FALSE(lifetime.isCountingDown());
}

TEST_F(HtmlEngineLifetimeTest, AViewShownAfterAReleaseHoldsTheNewPageUntilItIsHidden)
{
    lifetime.pageMade();
    ASSERT_TRUE(releasedInOrder());

    // The view makes its page again as it is shown.
    lifetime.pageMade();
    lifetime.viewShown(&popupTranscript);
    EXPECT_FALSE(lifetime.isCountingDown());
    lifetime.viewHidden(&popupTranscript);
    EXPECT_TRUE(releasedInOrder());
}

} // namespace
