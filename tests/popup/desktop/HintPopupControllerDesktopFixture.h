/*
 * Wires a live HintPopupController to the test display and gives tests helpers to open it, find
 * its window and play keys. services() starts from the test bed's services and replaces the ones
 * that touch the desktop with lambdas over this fixture's members. The controller is built
 * together with the fixture, but a panel is made only when the controller calls makePanel, so the
 * kind of window can still be chosen after construction. open() waits until the popup is shown and
 * active.
 */
#pragma once

#include "CaptureServiceBed.h"
#include "HintPopupControllerTestBed.h"
#include "HintPopupWindowTestBed.h"
#include "TypingTarget.h"
#include "X11TestKeys.h"
#include "X11TestPointer.h"
#include "X11TestWindows.h"

#include "capture/RecordingIndicator.h"
#include "paste/PasteboardOutput.h"
#include "platform/WindowSystem.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "popup/HintPopupController.h"
#include "popup/HintPopupWidgetPanel.h"
#include "popup/HintPopupWindow.h"
#include "popup/LargePreviewController.h"

#include <QCursor>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// The popup's controller on the test display: the real window system, a pointer and keys played
// as the user's, a plain window with an input field standing in for the popup's views (or, with
// `withPopupWindow`, the popup's own window), the large preview, and a paste-back that pastes
// through the clipboard and captures the window in front.
class HintPopupControllerDesktopFixture : public ::testing::Test {
protected:
    HintPopupControllerServices services()
    {
        // Set before bed.services() runs, so that whatever the call reads from the bed is already
        // the real window system.
        bed.windowSystem = &WindowSystem::shared();
        HintPopupControllerServices made = bed.services();
        made.makePanel = [this](HintPopupViewModel& viewModel, std::function<void()> close,
                                std::function<void()> enter) -> std::unique_ptr<HintPopupPanel> {
            ++panelsMade;
            // Read when a panel is made, not when services() runs: at that moment the fixture is
            // still being constructed and no test has set the flag.
            if (withPopupWindow) {
                auto* window =
                    new HintPopupWindow(viewModel, std::move(close), std::move(enter), popupWindowServices());
                input = nullptr;
                return std::make_unique<HintPopupWidgetPanel>(window, WindowSystem::shared());
            }
            auto* window = new QWidget;
            auto* layout = new QVBoxLayout(window);
            input = new QLineEdit(window);
            layout->addWidget(input);
            return std::make_unique<HintPopupWidgetPanel>(window, WindowSystem::shared());
        };
        made.pointerPosition = [] { return QCursor::pos(); };
        made.closeLargePreview = [this] { largePreview.closePreview(); };
        made.captureFrontWindow = [this] { return capture.manager.captureScreenshot(true); };
        made.pasteText = [this](QString text, quint64 window) { return pasteboardOutput.pasteText(text, window); };
        made.pasteImage = [this](QString base64, quint64 window) {
            return pasteboardOutput.pasteImage(base64, window);
        };
        return made;
    }
    HintPopupWindowServices popupWindowServices()
    {
        HintPopupWindowServices made = windowBed.services();
        made.showLargePreview = [this](const QString& path) { largePreview.showPreview(path); };
        return made;
    }
    QWidget* popupWindow() const
    {
        // The cast holds because makePanel returns nothing but HintPopupWidgetPanel. The result is
        // null while the controller has no panel.
        auto* panel = static_cast<HintPopupWidgetPanel*>(controller->panel());
        return panel ? panel->widget() : nullptr;
    }
    void open()
    {
        // The spy is connected before the call, so a popupShown emitted inside presentPopup is
        // counted too. The window is looked up only after that signal.
        QSignalSpy shown(controller.get(), &HintPopupController::popupShown);
        controller->presentPopup(true);
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return popupWindow()->isActiveWindow(); }));
    }
    void press(const QString& key)
    {
        keys.hold(key);
        keys.letGo(key);
    }

    HintPopupControllerTestBed bed;
    RecordingIndicator recordingIndicator;
    CaptureServiceBed capture{CaptureServiceBed::desktopPorts(), bed.popup.spells.bed.log.logger(), recordingIndicator};
    X11Pasteboard pasteboard;
    X11Keyboard keyboard;
    PasteboardOutput pasteboardOutput{pasteboard, keyboard, WindowSystem::shared(), bed.popup.spells.bed.log.logger()};
    LargePreviewController largePreview{bed.popup.spells.bed.log.logger(), WindowSystem::shared()};
    int panelsMade = 0;
    // Set before the first opening: the panel holds the popup's own window.
    bool withPopupWindow = false;
    HintPopupWindowTestBed windowBed{bed.popup};
    QLineEdit* input = nullptr;
    // Declared after everything its services refer to: members are built in this order and
    // destroyed in reverse, so what the lambdas use exists before the controller and outlives it.
    std::unique_ptr<HintPopupController> controller =
        std::make_unique<HintPopupController>(services(), bed.popup.services());
    X11TestPointer pointer;
    X11TestKeys keys;
};
