// Names and paths of saved files: the final component of a name read as a Windows path,
// and the join of a folder and a file name.

#include <save/save.h>

#include <cctype>

namespace korvane::save {

namespace {

bool isSep(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

enum class PrefixKind { None, Disk, Unc, Device, Verbatim };

struct Prefix {
    PrefixKind kind = PrefixKind::None;
    std::size_t length = 0;
};

// The first component of `s`, ended by a separator ("\" only when `verbatim`), and the
// text after that separator.
std::pair<std::string_view, std::string_view> nextComponent(std::string_view s, bool verbatim) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' || (!verbatim && s[i] == '/'))
            return {s.substr(0, i), s.substr(i + 1)};
    }
    return {s, std::string_view()};
}

// Recognises a leading drive, UNC, device or verbatim prefix. A verbatim prefix must be
// written with backslashes: with a slash among its first four characters it is no
// verbatim prefix and is read as a UNC prefix instead.
Prefix parsePrefix(std::string_view s) {
    Prefix p;
    if (s.size() >= 2 && isSep(s[0]) && isSep(s[1])) {
        std::string_view afterSlashes = s.substr(2);
        if (afterSlashes.size() >= 2 && afterSlashes[0] == '?' && isSep(afterSlashes[1]) &&
            s.substr(0, 4).find('/') == std::string_view::npos) {
            std::string_view rest = s.substr(4);
            if (rest.size() >= 4 && rest.substr(0, 3) == "UNC" && isSep(rest[3])) {
                // \\?\UNC\server\share
                auto [server, afterServer] = nextComponent(rest.substr(4), true);
                auto share = nextComponent(afterServer, true).first;
                p.kind = PrefixKind::Verbatim;
                p.length = 8 + server.size() + (share.empty() ? 0 : 1 + share.size());
            } else if (rest.size() >= 2 && isDriveLetter(rest[0]) && rest[1] == ':' &&
                       (rest.size() == 2 || rest[2] == '\\')) {
                // \\?\C:
                p.kind = PrefixKind::Verbatim;
                p.length = 6;
            } else {
                // \\?\anything
                p.kind = PrefixKind::Verbatim;
                p.length = 4 + nextComponent(rest, true).first.size();
            }
            return p;
        }
        if (afterSlashes.size() >= 2 && afterSlashes[0] == '.' && isSep(afterSlashes[1])) {
            // \\.\device
            p.kind = PrefixKind::Device;
            p.length = 4 + nextComponent(s.substr(4), false).first.size();
            return p;
        }
        auto [server, afterServer] = nextComponent(afterSlashes, false);
        auto share = nextComponent(afterServer, false).first;
        if (!server.empty() && !share.empty()) {
            // \\server\share
            p.kind = PrefixKind::Unc;
            p.length = 2 + server.size() + 1 + share.size();
        }
        return p;
    }
    if (s.size() >= 2 && isDriveLetter(s[0]) && s[1] == ':') {
        p.kind = PrefixKind::Disk;
        p.length = 2;
    }
    return p;
}

} // namespace

std::optional<std::string> finalComponent(std::string_view name) {
    const Prefix prefix = parsePrefix(name);
    const bool verbatim = prefix.kind == PrefixKind::Verbatim;
    const std::string_view rest = name.substr(prefix.length);
    auto sep = [verbatim](char c) { return c == '\\' || (!verbatim && c == '/'); };

    // A leading "." of a relative path stays a piece of its own ("./A.nc1", "C:.").
    const bool keepLeadingDot = (prefix.kind == PrefixKind::None || prefix.kind == PrefixKind::Disk) &&
                                !rest.empty() && rest[0] == '.' && (rest.size() == 1 || sep(rest[1]));

    std::string_view last;
    bool lastIsDot = false;
    bool any = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !sep(rest[i]))
            continue;
        std::string_view piece = rest.substr(start, i - start);
        const bool first = start == 0;
        start = i + 1;
        if (piece.empty())
            continue;
        if (piece == "." && !verbatim && !(first && keepLeadingDot))
            continue;
        last = piece;
        lastIsDot = piece == ".";
        any = true;
    }
    if (!any || last == ".." || lastIsDot)
        return std::nullopt;
    // A piece behind a verbatim prefix may still hold "/" (a folder separator here) and a
    // NUL byte would cut the path short: neither may reach the file system as a file name.
    if (last.find('/') != std::string_view::npos || last.find('\\') != std::string_view::npos ||
        last.find('\0') != std::string_view::npos)
        return std::nullopt;
    return std::string(last);
}

std::string joinPath(std::string_view folder, std::string_view fileName) {
    std::string path(folder);
#ifdef _WIN32
    const bool bareDrive = folder.size() == 2 && isDriveLetter(folder[0]) && folder[1] == ':';
    if (!folder.empty() && !isSep(folder.back()) && !bareDrive)
        path += '\\';
#else
    if (!folder.empty() && folder.back() != '/')
        path += '/';
#endif
    path += fileName;
    return path;
}

} // namespace korvane::save
