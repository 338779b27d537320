#pragma once

#include <QList>
#include <QString>

// Links a reader would click in running text: web addresses with a scheme, addresses starting
// with "www." (opened over http) and e-mail addresses (opened with "mailto:"). Trailing
// punctuation that ends a sentence is left out, and so is a closing bracket the link did not open.
class LinkDetector {
public:
    struct Match {
        qsizetype start = 0;
        qsizetype length = 0;
        QString target;
    };

    // In text order, never overlapping.
    static QList<Match> matches(const QString& text);
};
