/*
 * Checks that a handler lasts as long as its context object and runs in that object's thread. A
 * post from the same thread runs it at once, one from another thread waits for the event loop.
 */
#include "core/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

TEST(NotificationCenter, DropsTheHandlerWithItsContext)
{
    NotificationCenter center;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    center.observe(QStringLiteral("SessionDidChange"), context.get(), [&calls](const QVariantMap&) { ++calls; });
    center.post(QStringLiteral("SessionDidChange"));
    center.post(QStringLiteral("ScreenshotTaken"));
    EXPECT_EQ(calls, 1);

    // No call removes the handler; destroying the context must be enough, so the count stays at 1.
    context.reset();
    center.post(QStringLiteral("SessionDidChange"));
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, RunsAHandlerInItsContextsThreadWhenPostedFromAnother)
{
    NotificationCenter center;
    QObject context;
    QThread* handlerThread = nullptr;
    QVariantMap received;
    center.observe(QStringLiteral("AuthStatusDidChange"), &context, [&](const QVariantMap& userInfo) {
        handlerThread = QThread::currentThread();
        received = userInfo;
    });

    std::thread poster([&center] {
        center.post(QStringLiteral("AuthStatusDidChange"), {{QStringLiteral("isCompleted"), true}});
    });
    // After the join the post has surely been made, so a handlerThread that is still null means
    // the call is waiting.
    poster.join();
    EXPECT_EQ(handlerThread, nullptr); // queued, not run on the posting thread

    QCoreApplication::processEvents();
    EXPECT_EQ(handlerThread, QThread::currentThread());
    EXPECT_EQ(received.value(QStringLiteral("isCompleted")), true);
}
