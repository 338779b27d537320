#include "BrowserField.h"
#include "CapturedLog.h"

#include "capture/AccessibilityManager.h"
#include "platform/WindowSystem.h"
#include "platform/x11/AtspiTree.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Reads run one after another on the reading thread, so the requests allowed between two of
// these counts are those of the read in between.
quint64 requestsSoFar()
{
    QFuture<quint64> count = Accessibility::shared().read(QDeadlineTimer(std::chrono::seconds(5)),
                                                          [] { return AtspiTree::requestsAllowed(); });
    count.waitForFinished();
    return count.resultCount() > 0 ? count.result() : 0;
}

} // namespace

// The page's address decides whether a paste may go ahead before anything of the page is captured,
// so its read must cost a few requests, not a walk of the browser's own controls.
TEST(BrowserAddressDesktopTest, APagesAddressIsReadFromItsFocusedFieldInAFewRequests)
{
    for (const BrowserField::Field field : {BrowserField::Field::textArea, BrowserField::Field::contentEditable}) {
        const bool area = field == BrowserField::Field::textArea;
        SCOPED_TRACE(area ? "text area" : "editable block");
        BrowserField browser(field);
        ASSERT_TRUE(browser.start());
        CapturedLog log;
        // The diagnostic walk of a verbose log would read the whole tree.
        log.logger().setVerbose(false);
        AccessibilityManager manager(Accessibility::shared(), log.logger());
        const std::optional<RunningApplication> front = WindowSystem::shared().frontmostApplication();
        ASSERT_TRUE(front && front->processIdentifier == browser.processIdentifier());

        // The first read also finds the application and its window; the second is the one that counts.
        QCoro::waitFor(AccessibilityManager::result(manager.getAccessibilityInfo(*front)));
        const quint64 before = requestsSoFar();
        QElapsedTimer clock;
        clock.start();
        const std::optional<AccessibilityInfo> info =
            QCoro::waitFor(AccessibilityManager::result(manager.getAccessibilityInfo(*front)));
        const qint64 elapsed = clock.elapsed();
        const quint64 requests = requestsSoFar() - before;

        ASSERT_TRUE(info);
        EXPECT_EQ(info->value(QStringLiteral("browser_url")).toString(), browser.pageAddress().toString());
        EXPECT_EQ(info->contains(QStringLiteral("current_text_area")), area);
        EXPECT_LE(requests, 60u) << elapsed << " ms";
        std::cout << (area ? "text area: " : "editable block: ") << requests << " requests, " << elapsed << " ms\n";
    }
}
