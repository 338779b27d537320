#include "HintPopupControllerDesktopFixture.h"
#include "TestImages.h"
#include "TypingTarget.h"

#include "core/QuorbellePaths.h"
#include "paste/SpellbookView.h"
#include "paste/SpellbookViewModel.h"
#include "popup/ClipboardContextSectionView.h"
#include "popup/ContextThumbnailView.h"
#include "popup/FooterSectionView.h"
#include "popup/HintPopupViewModel.h"
#include "popup/HintTitleBarAccessoryView.h"
#include "popup/HistorySectionView.h"
#include "popup/CustomTextField.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QTest>
#include <iostream>

namespace {

class HintPopupPanelDesktopTest : public HintPopupControllerDesktopFixture {
protected:
    HintPopupPanelDesktopTest() { withPopupWindow = true; }
    HintPopupViewModel& model() { return controller->viewModel(); }
    HintPopupWindow* popup() const { return static_cast<HintPopupWindow*>(popupWindow()); }

    void fillTheLowerPanel()
    {
        const QString captures = QuorbellePaths::screenshots();
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(0x15, 0x65, 0xc0));
        QPainter(&picture).fillRect(QRect(30, 30, 140, 90), Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        bed.sessionPaths = {writeTestFile(captures, QStringLiteral("capture-1.png"), png),
                            writeTestFile(captures, QStringLiteral("capture-2.txt"),
                                          "Quarterly numbers: revenue up 12%, churn down to 3%. Next review on Thursday.")};
        bed.popup.spells.answer({{QStringLiteral("Polish"), true, QStringLiteral("2026-01-02T00:00:00Z")},
                                 {QStringLiteral("Summarise"), false, QStringLiteral("2026-01-01T00:00:00Z")}});
        model().setShowMagicClipboard(true);
        model().setShowSpells(true);
    }
    void shot(const QString& name)
    {
        QTest::qWait(600);
        const QRect g = popupWindow()->frameGeometry();
        const QImage image = popupWindow()->screen()->grabWindow(0).toImage();
        image.save(QStringLiteral("/tmp/i19/") + name + QStringLiteral(".png"));
        std::cerr << name.toStdString() << " geo " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
                  << " content " << static_cast<HintPopupWidgetPanel*>(controller->panel())->contentHeight()
                  << " min " << popupWindow()->minimumHeight() << " max " << popupWindow()->maximumHeight()
                  << " layoutmin " << popupWindow()->layout()->totalMinimumSize().height() << "\n";
    }
};

} // namespace

TEST_F(HintPopupPanelDesktopTest, Explore)
{
    fillTheLowerPanel();
    pointer.moveTo(QPoint(300, 300));
    open();
    shot(QStringLiteral("a-open"));
    model().switchToMode(HintPopupViewModel::askMode);
    model().setHintInput(QStringLiteral("Summarise the captures"));
    model().beginTurn();
    model().appendToLastTurn(QStringLiteral("Revenue is up and churn is down."), TurnContentKind::response);
    model().finishPreviewUpdate();
    shot(QStringLiteral("b-answered"));
    controller->toggleSnapRightEdge(200, false);
    shot(QStringLiteral("c-docked"));
}
