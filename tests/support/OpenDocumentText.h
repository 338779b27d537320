#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a flat OpenDocument text (.fodt, as LibreOffice Writer saves one) holds: its paragraphs'
// text, one line each, and the runs of it set in bold, whether by a style of the paragraph, of a
// span or of a style either inherits from.
struct OpenDocumentText {
    QString text;
    QStringList boldRuns;

    static OpenDocumentText parse(const QByteArray& document);
    // A document with one empty paragraph, for Writer to open as a text of its own.
    static QByteArray empty();
};
