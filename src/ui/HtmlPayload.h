#pragma once

#include <QString>

class Logger;

// What the transcript page is handed for `htmlContent`: the markup itself, or, when it pulls a
// script, style sheet, image, frame or media from the network, the same text escaped and shown
// as plain lines with its links made clickable.
QString makeHtmlPayload(const QString& htmlContent, Logger& logger);

// What is shown in place of markup that loads from the network: its text escaped, its lines kept
// and its links made clickable.
QString networkMarkupAsText(const QString& html);
