#include "popup/BannerText.h"

QString BannerText::shown(const QString& message)
{
    if (message.size() <= maximumLength) {
        return message;
    }
    qsizetype cut = maximumLength;
    // Never half of a character outside the basic plane.
    if (message.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return message.left(cut) + QStringLiteral("…");
}
