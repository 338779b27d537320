/*
 * Builds the body by appending each part to one buffer: a boundary line, the part's headers, an
 * empty line, then the content. The same boundary goes into the Content-Type value, so both must
 * come from one object.
 */
#include "MultipartBody.h"

#include <QUuid>

namespace {
const QByteArray crlf = QByteArrayLiteral("\r\n");
}

MultipartBody::MultipartBody()
    : MultipartBody(freshBoundary())
{
}

MultipartBody::MultipartBody(const QString& boundary)
    : m_boundary(boundary)
{
}

QString MultipartBody::freshBoundary()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QByteArray MultipartBody::contentType() const
{
    return QByteArrayLiteral("multipart/form-data; boundary=") + m_boundary.toUtf8();
}

void MultipartBody::appendText(const QString& name, const QString& value)
{
    m_body += "--" + m_boundary.toUtf8() + crlf;
    m_body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"" + crlf + crlf;
    m_body += value.toUtf8() + crlf;
}

void MultipartBody::appendScreenshot(const QByteArray& png)
{
    m_body += "--" + m_boundary.toUtf8() + crlf;
    m_body += "Content-Disposition: form-data; name=\"screenshot\"; filename=\"screenshot.png\"" + crlf;
    m_body += "Content-Type: image/png" + crlf + crlf;
    m_body += png;
    m_body += crlf;
}

QByteArray MultipartBody::finish()
{
    // The two dashes after the boundary mark the end of the body, so parts have to be appended
    // before this call.
    m_body += "--" + m_boundary.toUtf8() + "--" + crlf;
    return std::exchange(m_body, QByteArray());
}
