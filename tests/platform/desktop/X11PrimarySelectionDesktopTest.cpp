#include "ContextTarget.h"

#include "platform/x11/X11PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(X11PrimarySelection, ReadsTheHighlightedTextAndWhoHoldsIt)
{
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("gray"), QStringLiteral("--primary"),
                          QStringLiteral("highlighted words ✓")});
    ASSERT_TRUE(target.start());
    X11PrimarySelection primary(X11Connection::sessionDisplayName());

    EXPECT_EQ(primary.ownerProcessIdentifier(), target.processIdentifier());
    EXPECT_EQ(primary.text(), QStringLiteral("highlighted words ✓"));

    // Once this process highlights something, the target no longer holds it.
    QGuiApplication::clipboard()->setText(QStringLiteral("ours"), QClipboard::Selection);
    EXPECT_EQ(primary.ownerProcessIdentifier(), QCoreApplication::applicationPid());
}
