#pragma once

#include <QString>
#include <QVariantMap>

// A record (window info, accessibility info) as one line of text for the log.
QString recordText(const QVariantMap& record);
