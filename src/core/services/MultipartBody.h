#pragma once

#include <QByteArray>
#include <QString>

// A multipart/form-data body in the layout the backend reads: parts in the order they are
// appended, CR LF line ends, text parts with only their Content-Disposition line, no preamble
// and no epilogue.
class MultipartBody {
public:
    // A fresh boundary: a random UUID in upper case, new for every body.
    MultipartBody();
    explicit MultipartBody(const QString& boundary);

    static QString freshBoundary();

    QString boundary() const { return m_boundary; }
    // The request's "Content-Type" header value.
    QByteArray contentType() const;

    // An empty value is still sent: the part then has an empty line where the value would be.
    void appendText(const QString& name, const QString& value);
    // The one file part the backend takes: "screenshot", file name "screenshot.png", type image/png.
    void appendScreenshot(const QByteArray& png);

    // Closes the body and hands it over; the builder is empty afterwards.
    QByteArray finish();

private:
    QString m_boundary;
    QByteArray m_body;
};
