/*
 * Splits a JSON list into overrides that can be used and reasons for those that cannot. read()
 * passes an entry to whyUnreadable() first; an empty reason means the three texts can be taken
 * without further checks, and any other reason goes to the unreadable list.
 */
#include "PromptOverrideList.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString nameKey = QStringLiteral("name");
const QString copyPromptKey = QStringLiteral("copy_prompt");
const QString pastePromptKey = QStringLiteral("paste_prompt");

// Why `entry` is not an override, or nothing when it is one.
QString whyUnreadable(const QJsonValue& entry)
{
    if (!entry.isObject()) {
        return QStringLiteral("not an object");
    }
    const QJsonObject object = entry.toObject();
    // Members this code has no use for are checked too: an entry with all three texts and "order":
    // 3 is still refused.
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!member.value().isString()) {
            return QLatin1Char('"') + member.key() + QStringLiteral("\" is not a text");
        }
    }
    for (const QString& key : {nameKey, copyPromptKey, pastePromptKey}) {
        if (!object.contains(key)) {
            return QStringLiteral("no \"") + key + QLatin1Char('"');
        }
    }
    return QString();
}

} // namespace

PromptOverrideList PromptOverrideList::read(const QJsonValue& promptManager)
{
    PromptOverrideList list;
    // No list at all is not a fault: nothing is added to unreadable, so isComplete() stays true.
    if (promptManager.isUndefined() || promptManager.isNull()) {
        return list;
    }
    if (!promptManager.isArray()) {
        list.unreadable.append(QStringLiteral("the prompt list is not a list"));
        return list;
    }
    const QJsonArray entries = promptManager.toArray();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QJsonValue entry = entries.at(index);
        const QString why = whyUnreadable(entry);
        if (!why.isEmpty()) {
            // Counted from 1 for people, so index 1 is reported as "entry 2".
            list.unreadable.append(QStringLiteral("entry ") + QString::number(index + 1) + QStringLiteral(": ") + why);
            continue;
        }
        const QJsonObject object = entry.toObject();
        list.overrides.append({object.value(nameKey).toString(), object.value(copyPromptKey).toString(),
                               object.value(pastePromptKey).toString()});
    }
    return list;
}
