#include "platform/Workspace.h"

#include <gtest/gtest.h>

// Only addresses a browser or mail program handles may leave the application: a file: or
// javascript: address from outside input must never reach the desktop's opener.
TEST(WorkspaceTest, OpensOnlyWebAndMailAddresses)
{
    const struct {
        const char* address;
        bool openable;
    } cases[] = {
        {"https://example.com/page?x=1", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:support@example.com", true},
        {"mailto:", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"/tmp/x.html", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Workspace::isOpenableUrl(QUrl(QString::fromUtf8(c.address))), c.openable) << c.address;
}
