#include <core/nc1/file_name.h>

#include <cstddef>

namespace korvane {

namespace {

// Length of the piece-file extension ending the name, 0 when there is none.
std::size_t extensionLength(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto endsWith = [&](std::string_view ext) {
        if (name.size() < ext.size())
            return false;
        const std::string_view tail = name.substr(name.size() - ext.size());
        for (std::size_t i = 0; i < ext.size(); ++i) {
            if (lower(tail[i]) != ext[i])
                return false;
        }
        return true;
    };
    if (endsWith(".nc1"))
        return 4;
    if (endsWith(".nc"))
        return 3;
    return 0;
}

} // namespace

bool isPieceFileName(std::string_view name) {
    return extensionLength(name) > 0;
}

std::string_view pieceFileStem(std::string_view name) {
    return name.substr(0, name.size() - extensionLength(name));
}

} // namespace korvane
