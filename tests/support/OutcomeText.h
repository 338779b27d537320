#pragma once

#include "TaskOutcome.h"
#include "core/DecodingError.h"
#include "core/DomainError.h"
#include "core/services/APIError.h"
#include "core/services/JSONError.h"
#include "core/services/TransportError.h"

#include <QMetaEnum>
#include <QString>

// A coroutine's error as test tables name it: an APIError's printed form, "JSONError",
// "DecodingError", a DomainError's description or the transport failure's code name.
inline QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.printed();
    } catch (const JSONError&) {
        return QStringLiteral("JSONError");
    } catch (const DecodingError&) {
        return QStringLiteral("DecodingError");
    } catch (const DomainError& e) {
        return e.description();
    } catch (const TransportError& e) {
        return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e.code()));
    } catch (...) {
        return QStringLiteral("unexpected error");
    }
}

// "ok" for a coroutine that returned, else its error's text.
template <typename T> QString outcomeText(const TaskOutcome<T>& outcome)
{
    return outcome.error ? errorText(outcome.error) : QStringLiteral("ok");
}
