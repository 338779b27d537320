// The readers of the backend's records over any body (the session, the spell list, the survey
// answer): each either reads a record or throws the reader's own errors (never anything else,
// never a crash), a record read writes itself out in a form that reads back the same, and a
// decoding error gives the detail message the spell list's failure log shows.
#include "core/DecodingError.h"
#include "core/Session.h"
#include "core/SpellSummary.h"
#include "core/services/JSONCoding.h"
#include "core/services/JSONError.h"
#include "core/services/SurveyResponse.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename Record> void roundTrip(const Record& record)
{
    const QJsonObject written = record.toJson();
    if (Record::fromJson(written).toJson() != written) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        switch (data[0] % 3) {
        case 0:
            roundTrip(Session::fromJson(JSONCoding::parseValue(body)));
            break;
        case 1:
            for (const SpellSummary& spell : SpellSummary::listFromJson(JSONCoding::parseValue(body))) {
                roundTrip(spell);
            }
            break;
        default:
            SurveyResponse::fromJSON(body);
            break;
        }
    } catch (const DecodingError& error) {
        if (error.detailMessage().isEmpty()) {
            std::abort();
        }
    } catch (const JSONError&) {
    }
    return 0;
}
