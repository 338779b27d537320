#pragma once

#include <QString>

// Turns the links in `text` into anchors that the transcript's script hands to the browser
// (`<a class="custom-link" href="#" data-url="…">`); the page itself never navigates.
// With `shouldEscapeNonURLContent` the text is plain and everything else is escaped. Without it
// the text is HTML: only its text is searched, never inside a tag (quoted values included), a
// comment, a script or style element or an existing anchor, which all pass unchanged.
QString linkifyAndEscapeHTML(const QString& text, bool shouldEscapeNonURLContent);
