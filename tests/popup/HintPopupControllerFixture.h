/*
 * Runs a popup controller against fake services and turns its asynchronous opening and closing
 * into blocking calls, so that a derived test reads as a plain sequence of steps.
 */
#pragma once

#include "HintPopupControllerTestBed.h"
#include "TaskOutcome.h"

#include "popup/HintPopupController.h"

#include <gtest/gtest.h>

// A popup controller over the fake bed, Mail's window 77 in front; Notes stands by as the other
// application.
class HintPopupControllerFixture : public ::testing::Test {
protected:
    void SetUp() override { bed.focus(mail, 77); }
    HintPopupViewModel& model() { return controller.viewModel(); }
    void open(bool reset = true) { runTask(controller.showWindowAsync(reset, std::nullopt)); }
    void close() { runTask(controller.closeWindowAsync()); }
    void answerWithPreview(const QString& preview) { HintPopupControllerTestBed::answerWithPreview(model(), preview); }

    // Declared before the controller, whose initialiser takes services from it: members are built
    // in this order and destroyed in reverse, so the bed outlives the controller.
    HintPopupControllerTestBed bed;
    HintPopupController controller{bed.services(), bed.popup.services()};
    const RunningApplication mail =
        HintPopupTestBed::application(QStringLiteral("Mail"), QStringLiteral("org.mail"), 501);
    const RunningApplication notes =
        HintPopupTestBed::application(QStringLiteral("Notes"), QStringLiteral("org.notes"), 502);
};
