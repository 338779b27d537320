#pragma once

#include "ActivationPolicy.h"
#include "MenuItem.h"

#include "core/LLMModel.h"
#include "core/services/APIConnectionStatus.h"

#include <QSet>
#include <functional>
#include <optional>

// What the status-bar menu shows, decided from the state it reflects.
namespace StatusMenu {

struct State {
    APIConnectionStatus apiStatus = APIConnectionStatus::healthy;
    bool isAuthCompleted = false;
    bool permissionsGranted = false;
    QString selectedModelIdentifier;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    // The actions the shell can perform; the rows of the others are left out, except the two
    // status lines, which show disabled.
    QSet<MenuAction> availableActions;
    // The key equivalent of a global shortcut by its name ("magicCopy"); empty: none.
    std::function<QKeySequence(const QString& shortcutName)> keyEquivalent;
};

// One choice of the "Magic Paste Model" submenu.
struct ModelChoice {
    int tag;
    QString title;
    LLMModel model;
};

const QList<ModelChoice>& modelChoices();
std::optional<LLMModel> modelForTag(int tag);

inline const QString modelMenuName = QStringLiteral("enrichedPasteModelMenu");

QList<MenuItem> build(const State& state);

} // namespace StatusMenu
