/*
 * Helpers the tests share for files and programs. TempDir makes a uniquely named folder and
 * deletes it with its contents. readFile and writeFile move whole files as raw bytes. utf8 and
 * fromUtf8 convert paths byte for byte. runProgram starts a child process with its output and
 * error sent to files, using CreateProcessW on Windows and posix_spawn elsewhere. The XML checks
 * run xmllint through a shell pipe and read what it prints.
 */
#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
// posix_spawn is given this environment, so the child inherits the test process's environment
// variables.
extern char** environ;
#endif

namespace korvane::test {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a clash just tries another
    // random name; after 100 clashes the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("korvane-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner rights are added to the folder itself first, so a test that made it read-only can
    // still have it emptied. Both calls report errors into ec instead of throwing from the
    // destructor.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::file(std::string_view name) const { return m_path / fromUtf8(name); }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    // Opened in binary mode, so Windows does not rewrite CRLF and the text comes back byte for
    // byte.
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check after the write catches both a failed open and a failed write.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // u8string holds char8_t, so its bytes are copied one by one into a plain std::string.
    return std::string(text.begin(), text.end());
}

std::filesystem::path fromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#ifdef _WIN32

namespace {

// One argument quoted for CommandLineToArgvW: backslashes are literal except before a quote,
// where they are doubled.
std::wstring quoted(const std::wstring& arg) {
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, plus one to escape the quote: a\"b becomes
        // a\\\"b.
        q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(2 * backslashes, L'\\');
    q += L'"';
    return q;
}

HANDLE inheritableFile(const std::filesystem::path& path) {
    // The handle is inheritable, and CreateProcessW passes TRUE for inheritance, so the child can
    // write to these files.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

int runProgram(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& out,
               const std::filesystem::path& err) {
    const std::wstring program = fromUtf8(exe).wstring();
    std::wstring line = quoted(program);
    for (const std::string& a : args)
        line += L" " + quoted(fromUtf8(a).wstring());
    HANDLE outFile = inheritableFile(out);
    HANDLE errFile = inheritableFile(err);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outFile;
    si.hStdError = errFile;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(outFile);
    ::CloseHandle(errFile);
    if (!started)
        return -1;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

#else

int runProgram(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& out,
               const std::filesystem::path& err) {
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened, truncated, in the child before it starts; standard input
    // stays shared with the parent.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so exe must be a full or relative path to the program.
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as -1, just like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

std::filesystem::path corpusDir() {
    return std::filesystem::path(KORVANE_CORPUS_DIR);
}

namespace {

// Runs a shell command, its standard error joined to its output; the exit status in *status.
std::string capture(const std::string& command, int* status) {
    std::string out;
    // Standard error is sent into the pipe, so xmllint's diagnostics end up in the returned text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return "cannot start: " + command;
    }
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    *status = pclose(pipe);
    return out;
}

std::string quoted(const std::string& text) {
    std::string q = "'";
    // A single quote closes the quoting, is escaped, then reopens it: it's becomes 'it'\''s'.
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

std::string xmlProblems(const std::filesystem::path& path) {
    int status = 0;
    const std::string out = capture("xmllint --noout " + quoted(path.string()), &status);
    if (status == 0)
        return {};
    // When xmllint fails but prints nothing, a fixed message is returned so that failure is never
    // empty.
    return out.empty() ? "xmllint failed" : out;
}

int xmlElementCount(const std::filesystem::path& path, std::string_view name) {
    int status = 0;
    const std::string expr = "count(//*[local-name()='" + std::string(name) + "'])";
    const std::string out = capture("xmllint --xpath " + quoted(expr) + " " + quoted(path.string()), &status);
    // The XPath count prints a number, such as 3, which atoi reads; -1 when xmllint fails.
    return status == 0 ? std::atoi(out.c_str()) : -1;
}

std::size_t count(std::string_view hay, std::string_view needle) {
    std::size_t n = 0;
    // Each search restarts one character further on, so "aa" in "aaa" counts 2. An empty needle
    // matches at every position, including the end: "" in "ab" counts 3.
    for (auto pos = hay.find(needle); pos != std::string_view::npos; pos = hay.find(needle, pos + 1))
        ++n;
    return n;
}

} // namespace korvane::test
