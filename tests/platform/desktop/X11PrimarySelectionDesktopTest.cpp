/*
 * Checks reading the primary selection, the text highlighted in some window, and finding the
 * process that holds it. Another process holds the selection at first, so text and owner have to
 * come through the X server.
 */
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
    // The same reader object is asked again, so the owner must be looked up anew and not
    // remembered from the first call.
    EXPECT_EQ(primary.ownerProcessIdentifier(), QCoreApplication::applicationPid());
}

TEST(X11PrimarySelection, TextTooLargeToReadIsNoTextRatherThanItsBeginning)
{
    // Five million characters, which the target hands over in one piece.
    ContextTarget target({QStringLiteral("--colour"), QStringLiteral("gray"), QStringLiteral("--primary"),
                          QStringLiteral("0123456789"), QStringLiteral("--primary-repeat"), QStringLiteral("500000")});
    ASSERT_TRUE(target.start());
    X11PrimarySelection primary(X11Connection::sessionDisplayName());

    // Makes sure the target does hold the selection: without an owner there would be no text
    // either, and the check below would pass for the wrong reason.
    ASSERT_EQ(primary.ownerProcessIdentifier(), target.processIdentifier());
    const std::optional<QString> text = primary.text();
    EXPECT_FALSE(text) << "read " << text.value_or(QString()).size() << " characters of it";
}
