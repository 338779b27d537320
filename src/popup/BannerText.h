#pragma once

#include <QString>

// What a popup banner shows of a message. A banner is one or two lines under the transcript: a
// message from the backend may be megabytes long, and laying out more than a few lines of it
// would keep the popup busy for many seconds. A longer message is cut and ends in "…"; whoever
// sets it logs it whole.
namespace BannerText {

constexpr qsizetype maximumLength = 300;

QString shown(const QString& message);

} // namespace BannerText
