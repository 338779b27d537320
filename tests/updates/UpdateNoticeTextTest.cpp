/*
 * Checks by value the texts of the update notice and the markup of its description, through static
 * functions and without making a widget. The tables pair an input with the exact string expected
 * of it.
 */
#include "QtPrinters.h"
#include "updates/CopyableTextField.h"
#include "updates/UpdateNoticeView.h"

#include <gtest/gtest.h>

TEST(UpdateNoticeTextTest, TitleWelcomesTheVersionOrQuorbelle)
{
    // A null version and the word Unknown both count as no version, and the title then falls back
    // to the application's name.
    const struct {
        QString version;
        QString title;
    } cases[] = {
        {QStringLiteral("1.16.1"), QStringLiteral("Welcome to Version 1.16.1 🎉")},
        {QString(), QStringLiteral("Welcome to Quorbelle 🎉")},
        {QStringLiteral("Unknown"), QStringLiteral("Welcome to Quorbelle 🎉")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateNoticeView::titleText(c.version), c.title) << c.version.toStdString();
    }
}

TEST(UpdateNoticeTextTest, DescriptionIsTheFixedTextNamingTheAgentShortcutAsBound)
{
    // Pins the length of the whole text in UTF-8 bytes, where a character outside ASCII counts
    // more than once. Rewording the description usually means changing this number.
    EXPECT_EQ(UpdateNoticeView::descriptionText(QStringLiteral("Alt+I")).toUtf8().size(), 254);
    EXPECT_TRUE(
        UpdateNoticeView::descriptionText(QStringLiteral("Alt+I")).contains(QStringLiteral("Launch with Alt+I.")));
    EXPECT_TRUE(UpdateNoticeView::descriptionText(QStringLiteral("Ctrl+Alt+J"))
                    .contains(QStringLiteral("Launch with Ctrl+Alt+J.")));
    EXPECT_TRUE(
        UpdateNoticeView::descriptionText(std::nullopt).contains(QStringLiteral("Launch with (no shortcut set).")));
}

TEST(UpdateNoticeTextTest, OnlyTheFirstLinkedWordsBecomeALinkAndTheRestStaysText)
{
    // The address holds an ampersand and quotes, which would break the href attribute if written
    // as they are: they come out as &amp; and %22.
    const QUrl notes(QStringLiteral("https://docs.example.com/notes?v=1&x=\"2\""));
    const struct {
        const char* name;
        QString text;
        QString markup;
    } cases[] = {
        {"first of two", QStringLiteral("See <b>Update Notice</b>\nor Update Notice"),
         QStringLiteral("See &lt;b&gt;<a href=\"https://docs.example.com/notes?v=1&amp;x=%222%22\">Update Notice</a>"
                        "&lt;/b&gt;<br>or Update Notice")},
        {"absent", QStringLiteral("see update notice & more"), QStringLiteral("see update notice &amp; more")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyableTextField::linkedMarkup(c.text, QStringLiteral("Update Notice"), notes), c.markup) << c.name;
    }
}
