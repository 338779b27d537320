// The backend's date format: parse takes any text without failing, and whatever it accepts
// `format` writes in a form it accepts again as the same instant.
#include "core/InternetDateTime.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = InternetDateTime::parse(text);
    if (!parsed) {
        return 0;
    }
    if (!parsed->isValid()) {
        std::abort();
    }
    const auto again = InternetDateTime::parse(InternetDateTime::format(*parsed));
    if (!again || *again != *parsed) {
        std::abort();
    }
    return 0;
}
