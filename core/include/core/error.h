#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

// An operation that cannot go on: carries one complete French message for the user.
// A NUL byte read from a file would cut what() short, so it is shown as U+FFFD.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message)
        : std::runtime_error(withoutNul(message)) {}

private:
    static std::string withoutNul(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            if (c == '\0')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
        return out;
    }
};

} // namespace korvane
