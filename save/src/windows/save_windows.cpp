// The Windows saving backend. Names arrive as UTF-8 and reach the wide (UTF-16) calls, so a
// name in any script works whatever the ANSI code page; long paths take the \\?\ form. The
// bytes go to a temporary file beside the target, are flushed with FlushFileBuffers, then
// ReplaceFileW puts them in place of an existing file (keeping its attributes and security)
// or MoveFileExW names a new one. Messages carry FormatMessageW's text, in the user's
// language, and the Win32 error code.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <save/save.h>
#include <save/system.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include "../backend.h"

namespace korvane::save {

namespace {

using detail::WriteFailure;

[[noreturn]] void failWithLastError() {
    throw WriteFailure{static_cast<int>(::GetLastError())};
}

std::wstring widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    if (utf8.size() > static_cast<std::size_t>(INT_MAX))
        throw WriteFailure{ERROR_FILENAME_EXCED_RANGE};
    const int length = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (n <= 0)
        failWithLastError();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), n);
    return wide;
}

// Lone surrogates (possible in a Windows name, never in UTF-8) become U+FFFD.
std::string narrow(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int length = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

bool isSep(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool startsWith(std::wstring_view s, std::wstring_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Paths that come near MAX_PATH reach the file system in the verbatim form \\?\, which has no
// length limit but takes the path literally: no "/", ".", ".." nor relative parts. The full
// path is worked out first, as Windows itself would for a short one.
std::wstring systemPath(const std::wstring& path) {
    // The temporary names made beside a target are up to 48 characters longer than it.
    constexpr std::size_t SHORT_ENOUGH = MAX_PATH - 60;
    if (path.size() < SHORT_ENOUGH || startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\"))
        return path;
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        failWithLastError();
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size())
        failWithLastError();
    full.resize(size);
    if (startsWith(full, L"\\\\?\\") || startsWith(full, L"\\\\.\\"))
        return full;
    if (full.size() >= 2 && isSep(full[0]) && isSep(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The final component of a path: after the last separator, or after a drive prefix.
std::wstring_view lastComponent(std::wstring_view path) {
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep != std::wstring_view::npos)
        return path.substr(sep + 1);
    if (path.size() >= 2 && path[1] == L':')
        return path.substr(2);
    return path;
}

// Names that Windows opens as a device whatever the folder: "CON", "nul.nc1", "COM1 .txt".
// A bar named CON would otherwise be "saved" to the console and lost.
bool isDeviceName(std::wstring_view name) {
    std::wstring stem(name.substr(0, name.find(L'.')));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L'.'))
        stem.pop_back();
    for (wchar_t& c : stem)
        c = static_cast<wchar_t>(std::towupper(c));
    static const std::array<std::wstring_view, 6> plain = {L"CON", L"PRN",    L"AUX",
                                                           L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    // COM1 to COM9 and LPT1 to LPT9, the superscript digits ¹ ² ³ included.
    if (stem.size() == 4 && (startsWith(stem, L"COM") || startsWith(stem, L"LPT"))) {
        const wchar_t d = stem[3];
        return (d >= L'1' && d <= L'9') || d == L'\u00B9' || d == L'\u00B2' || d == L'\u00B3';
    }
    return false;
}

// Where the temporary files of `target` go: its own folder, so that the rename stays on one
// volume. "C:A.nc1" is relative to the current folder of drive C, hence "C:" before the name.
std::wstring folderPrefix(const std::wstring& target) {
    const std::size_t sep = target.find_last_of(L"\\/");
    if (sep != std::wstring::npos)
        return target.substr(0, sep + 1);
    if (target.size() >= 2 && target[1] == L':')
        return target.substr(0, 2);
    return {};
}

std::wstring uniqueName(const std::wstring& folder, const wchar_t* ext) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937_64 rng(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    wchar_t buf[80];
    std::swprintf(buf, sizeof buf / sizeof buf[0], L".korvane-%lu-%u-%016llx.%ls",
                  static_cast<unsigned long>(::GetCurrentProcessId()), counter.fetch_add(1),
                  static_cast<unsigned long long>(rng()), ext);
    return folder + buf;
}

class Handle final {
public:
    explicit Handle(HANDLE h)
        : m_h(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_h; }
    bool close() {
        if (!valid())
            return true;
        const bool ok = ::CloseHandle(m_h) != 0;
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_h;
};

// An existing target must be a file that this user may write and replace now. Opening it as
// ReplaceFileW will (write and delete rights, sharing everything) gives the system's own
// answer up front: access denied for a read-only file or a folder, a sharing violation for
// a file another program holds.
void checkReplaceable(const std::wstring& target, DWORD attributes) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        throw WriteFailure{ERROR_ACCESS_DENIED};
    Handle h(::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid())
        failWithLastError();
    if (::GetFileType(h.get()) != FILE_TYPE_DISK)
        throw WriteFailure{ERROR_INVALID_NAME};
}

// Writes every byte, resuming after partial writes.
void writeAll(HANDLE h, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(h, p, chunk, &written, nullptr))
            failWithLastError();
        if (written == 0)
            throw WriteFailure{0};
        p += written;
        left -= written;
    }
}

// Puts the flushed temporary file in the target's place. Without a backup name, a failed
// ReplaceFileW may leave the target deleted (ERROR_UNABLE_TO_MOVE_REPLACEMENT); with one,
// the previous file is always either in place or under the backup name, from where it is
// put back.
void putInPlace(const std::wstring& target, const std::wstring& temp, bool exists) {
    if (exists) {
        const std::wstring backup = uniqueName(folderPrefix(target), L"bak");
        if (::ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(),
                           REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                           nullptr)) {
            ::DeleteFileW(backup.c_str());
            return;
        }
        const DWORD code = ::GetLastError();
        if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            ::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        // A target removed since it was looked at is simply created.
        if (code != ERROR_FILE_NOT_FOUND)
            throw WriteFailure{static_cast<int>(code)};
    }
    if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failWithLastError();
}

// The attributes of a folder path, or INVALID_FILE_ATTRIBUTES with the error. The root of a
// share (\\server\share) answers only with its final separator.
DWORD folderAttributes(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return attributes;
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return INVALID_FILE_ATTRIBUTES;
    const DWORD withSep = ::GetFileAttributesW(systemPath(path + L"\\").c_str());
    if (withSep == INVALID_FILE_ATTRIBUTES)
        ::SetLastError(code);
    return withSep;
}

} // namespace

namespace detail {

void replaceFile(const std::string& path, std::string_view content) {
    const std::wstring given = widen(path);
    if (given.empty() || given.find(L'\0') != std::wstring::npos)
        throw WriteFailure{ERROR_INVALID_NAME};
    if (isDeviceName(lastComponent(given)))
        throw WriteFailure{ERROR_INVALID_NAME};
    const std::wstring target = systemPath(given);

    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists)
        checkReplaceable(target, attributes);

    const std::wstring folder = folderPrefix(target);
    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temp = uniqueName(folder, L"tmp");
        created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
        if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            failWithLastError();
    }
    if (created == INVALID_HANDLE_VALUE)
        throw WriteFailure{ERROR_FILE_EXISTS};

    Handle file(created);
    try {
        writeAll(file.get(), content);
        if (!::FlushFileBuffers(file.get()))
            failWithLastError();
        if (!file.close())
            failWithLastError();
        putInPlace(target, temp, exists);
    } catch (...) {
        file.close();
        ::DeleteFileW(temp.c_str());
        throw;
    }
}

void makeFolders(const std::string& folder) {
    const std::wstring given = widen(folder);
    if (given.find(L'\0') != std::wstring::npos)
        throw WriteFailure{ERROR_INVALID_NAME};
    // Up from the folder asked for to the first one that exists (a drive or a share at
    // worst), then down again making each.
    std::vector<std::wstring> missing;
    std::wstring path = given;
    while (path.size() > 1 && isSep(path.back()))
        path.pop_back();
    while (!path.empty()) {
        const DWORD attributes = folderAttributes(path);
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                throw WriteFailure{ERROR_DIRECTORY};
            break;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            throw WriteFailure{static_cast<int>(code)};
        missing.push_back(path);
        const std::size_t sep = path.find_last_of(L"\\/");
        if (sep == std::wstring::npos)
            break;
        path.resize(sep);
        while (path.size() > 1 && isSep(path.back()))
            path.pop_back();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::CreateDirectoryW(systemPath(*it).c_str(), nullptr))
            continue;
        const DWORD code = ::GetLastError();
        // Made meanwhile by another program: as good as made here.
        if (code == ERROR_ALREADY_EXISTS) {
            const DWORD attributes = folderAttributes(*it);
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
        }
        throw WriteFailure{static_cast<int>(code)};
    }
}

} // namespace detail

std::string systemErrorText(int code) {
    wchar_t* buffer = nullptr;
    // Language 0: the user's language, as the system chooses it.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer)
        text = narrow(std::wstring_view(buffer, n));
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (text.empty())
        text = "Unknown error " + std::to_string(code);
    return text + " (os error " + std::to_string(code) + ")";
}

bool readWholeFile(std::string_view path, std::string& bytes) {
    try {
        const std::wstring name = systemPath(widen(path));
        if (name.empty() || name.find(L'\0') != std::wstring::npos)
            return false;
        Handle h(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid())
            return false;
        bytes.clear();
        char buf[65536];
        for (;;) {
            DWORD n = 0;
            if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr))
                return false;
            if (n == 0)
                return true;
            bytes.append(buf, n);
        }
    } catch (const WriteFailure&) {
        return false;
    }
}

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

void prepareStandardOutput() {
    ::SetConsoleOutputCP(CP_UTF8);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

} // namespace korvane::save
