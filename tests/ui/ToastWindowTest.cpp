/*
 * Checks toasts in two halves: ToastPlacement as plain arithmetic on rectangles, and the size a
 * ToastWindow takes from its message without being shown. The placement cases first cover the
 * pointer and the visible frame alone, then add panels to keep clear of.
 */
#include "ui/ToastWindow.h"
#include "ui/ToastPlacement.h"

#include <QPointer>
#include <gtest/gtest.h>

TEST(ToastPlacement, KeepsTheToastBesideThePointerAndInsideTheVisibleFrame)
{
    const QRect visible(0, 30, 1920, 1050); // a panel of 30 pixels at the top
    const QSize size(300, 44);
    struct Case {
        const char* what;
        QPoint pointer;
        QPoint topLeft;
    };
    // The inset of 10 applies only once the toast would cross a side edge: a pointer at x 0 keeps
    // x 0, while one at -200 is moved to 10. Near the bottom, 1070 + 20 + 44 would end at 1134,
    // past the frame's end at 1080, so the toast goes above the pointer.
    const Case cases[] = {
        {"in the middle: right of the pointer, top edge 20 below it", {800, 500}, {800, 520}},
        {"50 from the right edge: right edge 10 inside", {1870, 500}, {1920 - 10 - 300, 520}},
        {"10 above the bottom: bottom edge 20 above the pointer", {800, 1070}, {800, 1070 - 20 - 44}},
        {"top-left corner: at the pointer's x, top edge 20 below it", {0, 30}, {0, 50}},
        {"left of the frame: 10 inside its left edge", {-200, 500}, {10, 520}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToastPlacement::topLeft(c.pointer, size, visible), c.topLeft) << c.what;
    }
    // Too tall to fit below or above the pointer: 10 below the frame's top edge.
    EXPECT_EQ(ToastPlacement::topLeft({800, 500}, QSize(300, 1000), visible), QPoint(800, 40));
    // Wider than the frame: 10 inside its left edge.
    EXPECT_EQ(ToastPlacement::topLeft({800, 500}, QSize(2000, 44), visible), QPoint(10, 520));
}

TEST(ToastPlacement, GoesBesideAPanelInUseInsteadOfOverIt)
{
    const QRect visible(0, 30, 1920, 1050);
    const QSize size(300, 44);
    // The chat popup, with the pointer on its title bar.
    const QRect popup(700, 300, 420, 540);
    struct Case {
        const char* what;
        QPoint pointer;
        QList<QRect> avoid;
        QPoint topLeft;
    };
    // From the title bar the usual place (800, 330) lies over the popup; going above it moves the
    // toast up 84 pixels, going below would take 520. Beside the full-height popup the toast keeps
    // its usual y of 520, and the right side is 330 pixels away where the left is 410.
    const Case cases[] = {
        {"clear of every panel: by the pointer", {200, 200}, {popup}, {200, 220}},
        {"on the popup's title bar: above it, nearest", {800, 310}, {popup}, {800, 300 - 10 - 44}},
        {"low in the popup: below it", {800, 800}, {popup}, {800, 840 + 10}},
        {"a popup as high as the frame: to its right", {800, 500}, {QRect(700, 30, 420, 1050)}, {1120 + 10, 520}},
        {"no side free: by the pointer after all", {800, 500}, {visible}, {800, 520}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToastPlacement::topLeft(c.pointer, size, visible, c.avoid), c.topLeft) << c.what;
    }
}

TEST(ToastWindow, WrapsALongMessageIntoLinesOfAtMost500Pixels)
{
    QPointer<ToastWindow> shortToast =
        new ToastWindow(QStringLiteral("Settings saved successfully"), ToastKind::success);
    QPointer<ToastWindow> longToast =
        new ToastWindow(QStringLiteral("Spells are managed differently now. ").repeated(10), ToastKind::warning);
    const int chrome = 16 + 18 + 8 + 16; // insets, symbol and spacing
    // The limit of 500 is for the text alone, so the window may reach 500 + 58, with one pixel to
    // spare for rounding.
    EXPECT_LE(longToast->width(), 500 + chrome + 1);
    EXPECT_GT(longToast->width(), 400);
    // Compares with the one-line toast rather than a fixed height, which would depend on the font.
    EXPECT_GT(longToast->height(), 3 * shortToast->height() / 2);
    EXPECT_LT(shortToast->width(), 300);
    // Neither toast has been shown, so the test frees them itself.
    delete shortToast;
    delete longToast;
}

TEST(ToastWindow, ShowsMarkupAsPlainText)
{
    // As rich text the image tag would make a 300-pixel-high toast.
    ToastWindow toast(QStringLiteral("<img src=\"x\" width=\"400\" height=\"300\"><b>spell</b>"), ToastKind::error);
    EXPECT_LT(toast.height(), 100);
}
