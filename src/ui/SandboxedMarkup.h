#pragma once

#include <QString>

#include <functional>

// The box a transcript holds markup from outside in (an answer, a suggestion, a selection): the
// markup is escaped into an attribute, and the page's script parses it apart from the rest, so
// its closing tags end nothing of the transcript around it.

// The box holding `markup`.
QString sandboxedMarkupBox(const QString& markup);

// `fragment` with each box in it replaced by what `replacement` makes of the markup the box holds.
QString withSandboxedMarkup(const QString& fragment, const std::function<QString(const QString& markup)>& replacement);
