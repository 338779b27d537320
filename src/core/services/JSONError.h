#pragma once

#include <QString>
#include <stdexcept>

// JSON that cannot be written or read: a body that does not parse, or a value JSON cannot hold.
// (A parsed body that lacks a record's member throws DecodingError.)
class JSONError : public std::runtime_error {
public:
    explicit JSONError(const QString& description)
        : std::runtime_error(description.toStdString())
    {
    }
};
