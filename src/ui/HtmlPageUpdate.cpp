/*
 * Finds the leading blocks two contents share and carries only the rest, so that applying the
 * update to the first content gives the second.
 */
#include "ui/HtmlPageUpdate.h"

#include <QJsonArray>
#include <algorithm>

namespace {

const QString kKeep = QStringLiteral("keep");
const QString kBlocks = QStringLiteral("blocks");

} // namespace

HtmlPageUpdate HtmlPageUpdate::between(const HtmlPageContent& shown, const HtmlPageContent& wanted)
{
    HtmlPageUpdate update;
    const qsizetype common = std::min(shown.blocks.size(), wanted.blocks.size());
    // Stops at the first difference: going from [a, b, c] to [a, x, c] keeps 1 and carries x and
    // c, though c is the same.
    while (update.keep < common && shown.blocks.at(update.keep) == wanted.blocks.at(update.keep)) {
        ++update.keep;
    }
    update.blocks = wanted.blocks.mid(update.keep);
    return update;
}

QJsonObject HtmlPageUpdate::toJson() const
{
    return {{kKeep, keep}, {kBlocks, QJsonArray::fromStringList(blocks)}};
}

HtmlPageUpdate HtmlPageUpdate::fromJson(const QJsonObject& object)
{
    HtmlPageUpdate update;
    // A negative count must not reach applyTo(), where mid() would take a length of -1 as the
    // whole list.
    update.keep = std::max<qint64>(0, object.value(kKeep).toInteger());
    for (const QJsonValue& block : object.value(kBlocks).toArray()) {
        update.blocks.append(block.toString());
    }
    return update;
}

void HtmlPageUpdate::applyTo(HtmlPageContent& content) const
{
    content.blocks = content.blocks.mid(0, std::min(keep, content.blocks.size())) + blocks;
}
