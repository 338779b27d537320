#pragma once

#include "HintPopupTestBed.h"
#include "ShortcutKeysAsShipped.h"
#include "fakes/FakeWorkspace.h"

#include "core/ResourceManager.h"
#include "popup/HintPopupWindow.h"

#include <QStringList>

// What the popup's own window works with beside its view model's bed: a recording workspace, the
// project's resources, and the new sessions and large previews the window asked for. Its
// pasteboard is the bed's fake unless the test hands it the display's.
struct HintPopupWindowTestBed {
    explicit HintPopupWindowTestBed(HintPopupTestBed& popup)
        : HintPopupWindowTestBed(popup, popup.pasteboard)
    {
    }
    HintPopupWindowTestBed(HintPopupTestBed& popup, Pasteboard& pasteboard)
        : popup(popup)
        , pasteboard(pasteboard)
    {
    }

    HintPopupWindowServices services()
    {
        return HintPopupWindowServices{
            .workspace = workspace,
            .pasteboard = pasteboard,
            .resources = resources,
            .config = popup.config,
            .logger = popup.spells.bed.log.logger(),
            .createNewDefaultSession = [this]() -> QCoro::Task<> {
                ++newSessions;
                co_return;
            },
            .showLargePreview = [this](const QString& path) { previews.append(path); },
            .deviceId = [] { return QStringLiteral("device-7"); },
            .webappURL = QUrl(QStringLiteral("https://app.example.com")),
            .shortcutText = shortcutKeysAsShipped(),
        };
    }

    HintPopupTestBed& popup;
    Pasteboard& pasteboard;
    FakeWorkspace workspace;
    ResourceManager resources{QStringLiteral(QUORBELLE_TEST_RESOURCE_DIR), popup.spells.bed.log.logger()};
    int newSessions = 0;
    QStringList previews;
};
