/*
 * Checks how text is turned into the key actions that type it, and how its characters are counted.
 * Two of the tests are tables: each row's text goes through typingActions, describe turns the
 * resulting keys into readable names, and that list is compared with the row's. The first table
 * covers tokens, line breaks and the splitting into clusters, the second the control characters
 * that are left out of the keys and reported separately.
 */
#include "paste/TypingActions.h"

#include "fakes/FakeKeyboard.h"

#include <gtest/gtest.h>

namespace {

// Keeps order and length, one string per action, so a wrong, missing or extra key shows up as a
// list mismatch.
QStringList describe(const QList<KeyAction>& actions)
{
    QStringList described;
    for (const KeyAction& action : actions) {
        described << FakeKeyboard::describe(action);
    }
    return described;
}

} // namespace

TEST(TypingActions, TokensBecomeKeysAndTextBecomesWholeCharacters)
{
    struct Case {
        QString text;
        // Affects only the <qrb_return> token: with true it gives Tab, while <qrb_shift_return>
        // and a plain line feed still give Shift+Return.
        bool replaceEnterWithTab;
        QStringList expected;
    };
    // A token must match exactly, case included; otherwise its characters are typed one by one, as
    // for "<qrb_ret". In "x<<qrb_tab>" the first < is typed and the token after it still counts.
    const Case cases[] = {
        {"a<qrb_return>b", false, {"a", "Return", "b"}},
        {"a<qrb_return>b", true, {"a", "Tab", "b"}},
        {"<qrb_shift_return>", true, {"Shift+Return"}},
        {"<qrb_shift_return><qrb_tab><qrb_shift_tab>", false, {"Shift+Return", "Tab", "Shift+Tab"}},
        {"<qrb_ret", false, {"<", "q", "r", "b", "_", "r", "e", "t"}},
        {"<QRB_TAB>", false, {"<", "Q", "R", "B", "_", "T", "A", "B", ">"}},
        {"x<<qrb_tab>", false, {"x", "<", "Tab"}},
        {"a\nb\tc\r\nd", false, {"a", "Shift+Return", "b", "Tab", "c", "Shift+Return", "d"}},
        {"a\nb", true, {"a", "Shift+Return", "b"}},
        {QStringLiteral("👩‍💻é😀"),
         false,
         {QStringLiteral("👩‍💻"), QStringLiteral("é"), QStringLiteral("😀")}},
        {QStringLiteral("中文<qrb_tab>Ж"),
         false,
         {QStringLiteral("中"), QStringLiteral("文"), "Tab", QStringLiteral("Ж")}},
        // A prepend mark joins the character after it into one cluster, but never a token.
        {QStringLiteral("\u0600<qrb_tab>x"), false, {QStringLiteral("\u0600"), "Tab", "x"}},
        {QStringLiteral("a\u06DD<qrb_return>"), false, {"a", QStringLiteral("\u06DD"), "Return"}},
        {QStringLiteral("\u0600x<qrb_tab>"), false, {QStringLiteral("\u0600x"), "Tab"}},
        // After such a run Qt's cluster finder cuts CR LF in two or joins a tab to its neighbour;
        // each is still one key.
        {QString(QChar(0xA9E7)) + QString(27, QChar(0xFFFD)) + QStringLiteral("\r\nb"), false,
         QStringList{QString(QChar(0xA9E7))} + QStringList(27, QString(QChar(0xFFFD))) +
             QStringList{"Shift+Return", "b"}},
        {QString(QChar(0xA9E7)) + QString(4, QChar(0xFFFD)) + QStringLiteral("\t\r\nb"), false,
         QStringList{QString(QChar(0xA9E7))} + QStringList(4, QString(QChar(0xFFFD))) +
             QStringList{"Tab", "Shift+Return", "b"}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(typingActions(c.text, c.replaceEnterWithTab).keys), c.expected)
            << c.text.toStdString() << " replaceEnterWithTab=" << c.replaceEnterWithTab;
    }
}

// A control character would become its key (BackSpace, Delete, Escape) and undo the user's own
// text; only line breaks and tabs are typed.
TEST(TypingActions, ControlCharactersOtherThanLineBreaksAndTabsAreDropped)
{
    struct Case {
        QString text;
        QStringList keys;
        // The removed characters in text order, repeats included: three backspaces and a delete
        // give four.
        QString dropped;
    };
    // The range U+0080 to U+009F counts as control too, but the no-break space and U+2028 are
    // typed. A backspace after e and its combining accent leaves that cluster whole.
    const Case cases[] = {
        {QStringLiteral("\b\b\b\u007f[BS]"), {"[", "B", "S", "]"}, QStringLiteral("\b\b\b\u007f")},
        {QStringLiteral("a\u001bb\u0000c"), {"a", "b", "c"}, QString(QChar(0x1b)) + QChar(0)},
        {QStringLiteral("x\u0085\u009by"), {"x", "y"}, QStringLiteral("\u0085\u009b")},
        {QStringLiteral("\v\f<qrb_tab>"), {"Tab"}, QStringLiteral("\v\f")},
        {QStringLiteral("e\u0301\b"), {QStringLiteral("e\u0301")}, QStringLiteral("\b")},
        {QStringLiteral("a\r\nb\tc"), {"a", "Shift+Return", "b", "Tab", "c"}, QString()},
        {QStringLiteral("\u00a0\u2028"), {QStringLiteral("\u00a0"), QStringLiteral("\u2028")}, QString()},
    };
    for (const Case& c : cases) {
        const TypingActions typing = typingActions(c.text, false);
        EXPECT_EQ(describe(typing.keys), c.keys) << c.text.toStdString();
        EXPECT_EQ(typing.droppedControls, c.dropped) << c.text.toStdString();
    }
}

TEST(TypingActions, CharactersAreCountedAsGraphemeClusters)
{
    // The joined emoji, the e with its combining accent and the CR LF pair count one each, which
    // makes 3.
    EXPECT_EQ(characterCount(QStringLiteral("👩‍💻e\u0301\r\n")), 3);
    EXPECT_EQ(characterCount(QString()), 0);
}
