#pragma once

#include "PromptOverride.h"

#include <QJsonValue>
#include <QList>
#include <QStringList>

// The "prompt_manager" member of the configuration file, read entry by entry: an entry of another
// shape costs only itself, and says why it was left out.
struct PromptOverrideList {
    // The entries that are objects of texts holding "name", "copy_prompt" and "paste_prompt", in
    // file order.
    QList<PromptOverride> overrides;
    // One line per entry left out, e.g. `entry 2: "order" is not a text`.
    QStringList unreadable;

    // Every entry the file holds was read: nothing would be lost by sending the overrides on.
    bool isComplete() const { return unreadable.isEmpty(); }

    static PromptOverrideList read(const QJsonValue& promptManager);
};
