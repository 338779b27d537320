/*
 * Runs real modal message boxes and answers them from inside. Because runModal blocks until its
 * box closes, each test step first queues its reaction with whenShown, which runs in the event
 * loop that the box keeps going. The number returned is the pressed button's index in the list
 * passed in.
 */
#include "QtPrinters.h"
#include "ui/MessageBoxAlertPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Waits for the modal box and hands it to `act`, which must close it.
void whenShown(std::function<void(QMessageBox&)> act)
{
    // The timer only queues the work, so this returns at once and the caller can go on to open the
    // box. Called after runModal instead, it would come too late to close anything.
    QTimer::singleShot(0, [act = std::move(act)] {
        QMessageBox* box = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            // Looked up anew on each try, since the box may not exist yet when the waiting starts.
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        });
        if (shown)
            act(*box);
    });
}

// Compares the whole text, and gives null where no button bears it.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

} // namespace

TEST(MessageBoxAlertPresenter, ShowsTheTextsAndAnswersThePressedButton)
{
    MessageBoxAlertPresenter presenter;
    QString message;
    QString informative;
    // The texts are copied out while the box is open; the click then ends runModal. Capturing by
    // reference works because the locals outlive that call.
    whenShown([&](QMessageBox& box) {
        message = box.text();
        informative = box.informativeText();
        QTest::mouseClick(buttonTitled(box, QStringLiteral("Cancel")), Qt::LeftButton);
    });
    const int pressed = presenter.runModal({QStringLiteral("Reset Usage Data"),
                                            QStringLiteral("Are you sure?"),
                                            {QStringLiteral("Reset"), QStringLiteral("Cancel")},
                                            true});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(message, QStringLiteral("Reset Usage Data"));
    EXPECT_EQ(informative, QStringLiteral("Are you sure?"));

    // Return takes the first button.
    whenShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    // No buttons are named here, and the answer is still index 0.
    EXPECT_EQ(presenter.runModal({QStringLiteral("Installation Time Recorded"), QStringLiteral("now")}), 0);
}
