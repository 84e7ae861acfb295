#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// An operation that cannot go on: carries one complete French message for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace korvane
