// The stand-in backend's multipart/form-data reader over any body: it reads parts or refuses the
// body, never reads outside it; and a body our own builder made reads back as the parts put in.
#include "FakeBackend.h"
#include "core/services/MultipartBody.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    FakeBackend::Request request;
    request.headers = {{"Content-Type", "multipart/form-data; boundary=b"}};
    request.body = bytes;
    if (const auto parts = request.formParts()) {
        for (const FakeBackend::FormPart& part : *parts) {
            if (part.value.size() > bytes.size()) {
                std::abort();
            }
        }
    }

    // The same bytes as the values of a body we build: split at the first NUL into two parts.
    const qsizetype cut = bytes.indexOf('\0');
    const QByteArray first = cut < 0 ? bytes : bytes.first(cut);
    const QByteArray second = cut < 0 ? QByteArray() : bytes.sliced(cut + 1);
    MultipartBody body(QStringLiteral("BOUNDARY-0F8A6C1E"));
    body.appendText(QStringLiteral("text"), QString::fromUtf8(first));
    body.appendScreenshot(second);
    request.headers = {{"Content-Type", body.contentType()}};
    request.body = body.finish();
    const auto parts = request.formParts();
    if (first.contains("--BOUNDARY-0F8A6C1E") || second.contains("--BOUNDARY-0F8A6C1E")) {
        return 0; // a value that holds the delimiter cannot be told from it
    }
    if (!parts || parts->size() != 2 || parts->at(0).value != QString::fromUtf8(first).toUtf8() ||
        parts->at(1).value != second || parts->at(1).fileName != "screenshot.png") {
        std::abort();
    }
    return 0;
}
