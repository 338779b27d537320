/*
 * Derives the input block's texts from its arguments alone, so equal arguments give equal texts.
 */
#include "popup/PopupInputTexts.h"

namespace PopupInputTexts {

QString placeholder(const QString& mode, bool isPreviewEnabled, const std::optional<ChatTurn>& lastTurn)
{
    if (mode == QLatin1String("Ask")) {
        return QStringLiteral("Ask anything to Quorbelle (⇅ for history)");
    }
    if (mode == QLatin1String("Agent")) {
        return QStringLiteral("Plan, search, work with Quorbelle (⇅ for history)");
    }
    if (mode == QLatin1String("Write")) {
        // Preview off, no turn yet, or a turn neither streaming nor answered falls through to the
        // general Write text.
        if (isPreviewEnabled && lastTurn && (lastTurn->isStreaming || lastTurn->hasResponse())) {
            return QStringLiteral("Follow-up or press Enter to paste to app");
        }
        return QStringLiteral("Write anything with Quorbelle (⇅ for history)");
    }
    return QString();
}

QString selectionPill(const QString& selection)
{
    const bool several = selection.contains(u'\n');
    // Line feeds plus one: "a\nb" and "a\n" both give "2 lines", while an empty selection gives "1
    // line".
    return QStringLiteral("Selected Text: ") + QString::number(selection.count(u'\n') + 1) +
           (several ? QStringLiteral(" lines") : QStringLiteral(" line"));
}

} // namespace PopupInputTexts
