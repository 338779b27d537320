#pragma once

#include <QString>
#include <Qt>

// The words Qt shows for `text` in a label of that format, or in a tooltip (which Qt shows at the
// automatic format): the markup's text where Qt takes it for rich text, else the text as written.
// Reading the markup here opens nothing it names.
QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText);
