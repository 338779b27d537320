/*
 * Feeds single lines of agent output to AgentStreamLine::parse and checks how each is classified.
 * A table of lines pins which key wins when several are present, what text comes out of it, and
 * which inputs count as unreadable. A separate test covers a readable object in which no key
 * applies.
 */
#include "popup/AgentStreamLine.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(AgentStreamLine, TheFirstApplicableKeyDecides)
{
    using Kind = AgentStreamLine::Kind;
    struct Case {
        const char* line;
        Kind kind;
        const char* text;
    };
    // Each group of rows pins one step of the order: error beats result, warning beats thinking,
    // and thinking and paste both beat result, wherever they stand in the line. An unreadable row
    // is text that is no complete JSON object, so an array, a bare string and a cut-off object all
    // end there with empty text.
    const Case cases[] = {
        {R"({"result":"hi","error":"bad"})", Kind::error, "bad"},
        {R"({"warning":"careful","thinking":"t"})", Kind::warning, "careful"},
        {R"({"thinking":"hmm","result":"r"})", Kind::thinking, "hmm"},
        {R"({"paste":"<b>x</b>","result":"r"})", Kind::paste, "<b>x</b>"},
        {R"({"result":"answer"})", Kind::result, "answer"},
        {"  {\"result\":\"a\\nb\"}\r\n", Kind::result, "a\nb"},
        // Content keys count only with text; the next row is tried.
        {R"({"thinking":5,"paste":null,"result":"r"})", Kind::result, "r"},
        // Errors and warnings of any value are shown as the backend sent them.
        {R"({"error":null})", Kind::error, "null"},
        {R"({"error":{"code":42,"detail":"x"}})", Kind::error, R"({"code":42,"detail":"x"})"},
        {R"({"warning":3})", Kind::warning, "3"},
        {R"({"error":[1,"a"]})", Kind::error, R"([1,"a"])"},
        {R"({"error":""})", Kind::error, ""},
        {R"({"result":""})", Kind::result, ""},
        {"not json", Kind::unreadable, ""},
        {"[1,2]", Kind::unreadable, ""},
        {"\"text\"", Kind::unreadable, ""},
        {"", Kind::unreadable, ""},
        {R"({"result":"x")", Kind::unreadable, ""},
    };
    for (const Case& c : cases) {
        const AgentStreamLine read = AgentStreamLine::parse(QString::fromUtf8(c.line));
        EXPECT_EQ(read.kind, c.kind) << c.line;
        EXPECT_EQ(read.text, QString::fromUtf8(c.text)) << c.line;
    }
}

TEST(AgentStreamLine, UnhandledLinesNameTheirKeys)
{
    const AgentStreamLine read = AgentStreamLine::parse(QStringLiteral(R"({"status":"ok","result":7})"));
    EXPECT_EQ(read.kind, AgentStreamLine::Kind::unhandled);
    // The keys come back in alphabetical order, not in the order of the line. The number under
    // result is no text, so that key is named here too.
    EXPECT_EQ(read.keys, (QStringList{"result", "status"}));
    EXPECT_EQ(read.trimmedLine, QStringLiteral(R"({"status":"ok","result":7})"));
}
