#pragma once

#include <QString>
#include <stdexcept>

// JSON that cannot be written or read: a body that does not parse, a value that JSON cannot hold,
// or a record member that is missing or of the wrong type.
class JSONError : public std::runtime_error {
public:
    explicit JSONError(const QString& description)
        : std::runtime_error(description.toStdString()) {}
};
