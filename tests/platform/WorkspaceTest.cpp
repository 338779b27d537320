#include "platform/Workspace.h"
#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

// Only addresses a browser or mail program handles may leave the application: a file: or
// javascript: address from outside input must never reach the desktop's opener, nor a mail link
// that would make the mail client attach a file, however its address part is spelled.
TEST(WorkspaceTest, OpensOnlyWebAddressesAndMailToPlainAddresses)
{
    const struct {
        const char* address;
        const char* opened; // what reaches the opener; nullptr for nothing
    } cases[] = {
        {"https://example.com/page?x=1", "https://example.com/page?x=1"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"HTTPS://EXAMPLE.COM", "https://example.com"},
        {"https://", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com/", nullptr},
        {"/tmp/x.html", nullptr},
        {"", nullptr},
        {"mailto:support@example.com", "mailto:support@example.com"},
        {"mailto:a.b+c@example.co.uk,d_e@example.com", "mailto:a.b+c@example.co.uk,d_e@example.com"},
        {"mailto:a@example.com,%20b@example.com", "mailto:a@example.com,b@example.com"},
        {"mailto:%61nn@example.com", "mailto:ann@example.com"},
        {"mailto:", nullptr},
        {"mailto:nobody", nullptr},
        {"mailto:a@", nullptr},
        {"mailto:a@b@example.com", nullptr},
        // A client that decodes the address before it reads the fields would find one in these.
        {"mailto:a@b%3Fattach=/etc/passwd", nullptr},
        {"mailto:a@b%3fattach%3d/etc/passwd", nullptr},
        {"mailto:a@example.com%26attach%3D/etc/passwd", nullptr},
        {"mailto:a%3D1@example.com", nullptr},
        {"mailto:a@example.com%23x", nullptr},
        {"mailto:a@example.com%2Fx", nullptr},
        {"mailto:a@example.com%0Abcc:x@example.com", nullptr},
        {"mailto:a@example.com%252Fx", nullptr},
        // Of the fields, only those that fill in a message stay, and addresses only when plain.
        {"mailto:x@example.com?attach=file:///etc/passwd&body=hi", "mailto:x@example.com?body=hi"},
        {"mailto:x@example.com?%61ttach=/etc/passwd&subject=Tom%20%26%20Jerry",
         "mailto:x@example.com?subject=Tom%20%26%20Jerry"},
        {"mailto:x@example.com?cc=c@example.com&bcc=b%40example.com",
         "mailto:x@example.com?cc=c@example.com&bcc=b%40example.com"},
        {"mailto:x@example.com?cc=c@example.com%3Fattach%3D/etc/passwd&to=t@example.com%26attach%3D/etc/passwd",
         "mailto:x@example.com"},
        {"mailto:x@example.com?to=&subject=Hi#part", "mailto:x@example.com?subject=Hi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        FakeWorkspace workspace;
        const QUrl address(QString::fromUtf8(c.address));
        EXPECT_EQ(workspace.openUrl(address), c.opened != nullptr);
        EXPECT_EQ(Workspace::openableUrl(address).has_value(), c.opened != nullptr);
        const QList<QUrl> expected = c.opened ? QList<QUrl>{QUrl(QString::fromUtf8(c.opened))} : QList<QUrl>{};
        EXPECT_EQ(workspace.openedUrls, expected);
    }
}
