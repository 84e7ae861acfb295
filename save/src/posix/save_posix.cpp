// The POSIX saving backend: open, write, fsync and rename, with errno and strerror_r for
// the messages.

#include <save/save.h>
#include <save/system.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../backend.h"

namespace korvane::save {

namespace {

using detail::WriteFailure;

// For steps whose failure changes nothing about the saved bytes.
void bestEffort(int) {}

int openRetrying(const char* path, int flags, mode_t mode) {
    for (;;) {
        int fd = ::open(path, flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

// Writes every byte, resuming after interruptions and partial writes.
void writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw WriteFailure{errno};
        }
        if (n == 0)
            throw WriteFailure{0};
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void syncAndClose(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL) {
        // EINVAL: the file cannot be synchronised (a pipe or a special file); nothing to flush.
        int code = errno;
        ::close(fd);
        throw WriteFailure{code};
    }
    if (::close(fd) != 0 && errno != EINTR)
        throw WriteFailure{errno};
}

// Writes the content, flushes it to the disk and closes fd; fd is closed on failure too.
void writeAndClose(int fd, std::string_view content) {
    try {
        writeAll(fd, content);
    } catch (...) {
        ::close(fd);
        throw;
    }
    syncAndClose(fd);
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string temporaryName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937_64 rng(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char buf[64];
    std::snprintf(buf, sizeof buf, ".korvane-%ld-%u-%016llx.tmp", static_cast<long>(::getpid()),
                  counter.fetch_add(1), static_cast<unsigned long long>(rng()));
    std::string path = folder;
    if (path != "/")
        path += '/';
    path += buf;
    return path;
}

// A target that is not a regular file (a device, a pipe, /dev/stdout) cannot be replaced
// by renaming without destroying it: it is written in place, as it always was.
void writeInPlace(const std::string& target, std::string_view content) {
    int fd = openRetrying(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw WriteFailure{errno};
    writeAndClose(fd, content);
}

} // namespace

namespace detail {

void replaceFile(const std::string& target, std::string_view content) {
    // A NUL byte would cut the path short: another file would be written.
    if (target.find('\0') != std::string::npos)
        throw WriteFailure{EINVAL};
    // A link to an existing file: the file it points to is replaced, the link stays.
    std::string real = target;
    struct stat st {};
    bool exists = false;
    if (::lstat(target.c_str(), &st) == 0) {
        exists = true;
        if (S_ISLNK(st.st_mode)) {
            if (char* resolved = ::realpath(target.c_str(), nullptr)) {
                real = resolved;
                std::free(resolved);
                exists = ::stat(real.c_str(), &st) == 0;
            } else {
                exists = false; // a dangling link: replaced like a missing file
            }
        }
    }
    if (exists && !S_ISREG(st.st_mode)) {
        writeInPlace(real, content);
        return;
    }
    // Renaming would replace a file the user made read-only; refuse as opening it would.
    if (exists && ::access(real.c_str(), W_OK) != 0)
        throw WriteFailure{errno};

    const std::string folder = folderOf(real);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryName(folder);
        fd = openRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            throw WriteFailure{errno};
    }
    if (fd < 0)
        throw WriteFailure{EEXIST};

    try {
        // The replacement keeps the owner and permissions of the file it replaces; when
        // they cannot be carried over the file is still saved with the usual ones.
        if (exists) {
            if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
                bestEffort(::fchown(fd, st.st_uid, st.st_gid));
            bestEffort(::fchmod(fd, st.st_mode & 07777));
        }
        writeAndClose(fd, content);
        if (::rename(temp.c_str(), real.c_str()) != 0)
            throw WriteFailure{errno};
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }

    // Make the rename itself durable; a folder that cannot be synchronised is no failure.
    int dirFd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dirFd >= 0) {
        bestEffort(::fsync(dirFd));
        ::close(dirFd);
    }
}

void makeFolders(const std::string& folder) {
    if (folder.find('\0') != std::string::npos)
        throw WriteFailure{EINVAL};
    // Up from the folder asked for to the first one that exists, then down again making each.
    std::vector<std::string> missing;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    while (!path.empty()) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                throw WriteFailure{ENOTDIR};
            break;
        }
        if (errno != ENOENT)
            throw WriteFailure{errno};
        missing.push_back(path);
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            break;
        path.resize(slash);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) == 0)
            continue;
        const int code = errno;
        struct stat st {};
        // Made meanwhile by another program: as good as made here.
        if (code == EEXIST && ::stat(it->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        throw WriteFailure{code};
    }
}

} // namespace detail

std::string systemErrorText(int code) {
    char buf[256] = {};
    std::string text;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    text = ::strerror_r(code, buf, sizeof buf);
#else
    if (::strerror_r(code, buf, sizeof buf) == 0)
        text = buf;
    else
        text = "Unknown error " + std::to_string(code);
#endif
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

bool readWholeFile(std::string_view path, std::string& bytes) {
    const std::string name(path);
    if (name.find('\0') != std::string::npos)
        return false;
    int fd = openRetrying(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bytes.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::vector<std::string> programArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void prepareStandardOutput() {}

} // namespace korvane::save
