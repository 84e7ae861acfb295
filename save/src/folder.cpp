// Listing a project folder with std::filesystem, the same on every platform. Paths go in and
// out as UTF-8 through char8_t: a plain std::string path is read in the ANSI code page on
// Windows, which cannot spell every name.

#include <save/folder.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include <core/nc1/file_name.h>

#include "filesystem.h"

namespace korvane::save {

namespace fs = std::filesystem;

namespace {

using detail::errorText;
using detail::pathOf;
using detail::textOf;

// 100000 written "100 000", as the other counts in messages.
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, " ");
    return digits;
}

bool undescribed(const fs::file_status& st, const std::error_code& ec) {
    return ec || st.type() == fs::file_type::not_found || st.type() == fs::file_type::unknown;
}

struct Entry {
    std::string name; // UTF-8
    fs::path path;
};

class Lister final {
public:
    Lister(FolderListing& out, std::size_t maxEntries)
        : m_out(out)
        , m_maxEntries(maxEntries) {}

    void list(const fs::path& folder, const std::string& given) {
        std::error_code ec;
        const fs::path real = fs::canonical(folder, ec);
        if (ec) {
            unreadable(given, ec);
            return;
        }
        m_given = given;
        m_visited.insert(real);
        m_chain.push_back(real);
        walk(folder, fs::path(), given, 0);
    }

private:
    void unreadable(const std::string& shown, const std::error_code& ec) {
        m_out.problems.push_back("Dossier illisible (" + shown + ") : " + errorText(ec));
    }

    // Counts one more entry; false once the limit is passed (said once).
    bool count() {
        if (m_stopped)
            return false;
        if (++m_entries <= m_maxEntries)
            return true;
        m_stopped = true;
        m_out.problems.push_back("Dossier trop grand : " + m_given + " ; lecture arrêtée après " +
                                 grouped(m_maxEntries) + " fichiers et dossiers.");
        return false;
    }

    void walk(const fs::path& folder, const fs::path& relative, const std::string& shown, int depth) {
        std::vector<Entry> entries;
        std::error_code ec;
        fs::directory_iterator it(folder, fs::directory_options::none, ec);
        if (ec) {
            unreadable(shown, ec);
            return;
        }
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                break;
            if (!count())
                return;
            entries.push_back({textOf(it->path().filename()), it->path()});
        }
        if (ec) {
            // What was read before the failure is kept; the folder is reported.
            unreadable(shown, ec);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return naturalLess(a.name, b.name); });

        for (const Entry& e : entries) {
            if (m_stopped)
                return;
            fs::path rel = relative / e.path.filename();
            std::error_code sec;
            const fs::file_status st = fs::status(e.path, sec); // through links
            if (fs::is_directory(st)) {
                enter(e.path, rel, depth + 1);
            } else if (isPieceFileName(e.name) && (fs::is_regular_file(st) || undescribed(st, sec))) {
                // A dangling link or a file the system will not describe goes on too: its read
                // fails and the list shows it as unreadable rather than dropping it unseen.
                m_out.pieceFiles.push_back(textOf(e.path));
            } else {
                m_out.ignored.push_back(textOf(rel.make_preferred()));
            }
        }
    }

    void enter(const fs::path& folder, fs::path rel, int depth) {
        const std::string shown = textOf(folder);
        if (depth > MAX_FOLDER_DEPTH) {
            m_out.problems.push_back("Dossier trop profond, ignoré : " + shown);
            return;
        }
        std::error_code ec;
        const fs::path real = fs::canonical(folder, ec);
        if (ec) {
            unreadable(shown, ec);
            return;
        }
        if (std::find(m_chain.begin(), m_chain.end(), real) != m_chain.end()) {
            m_out.problems.push_back("Lien en boucle ignoré : " + shown +
                                     " mène à un dossier qui le contient.");
            return;
        }
        // Reached a second time through another link: its files are listed already.
        if (!m_visited.insert(real).second)
            return;
        m_chain.push_back(real);
        walk(folder, rel, shown, depth);
        m_chain.pop_back();
    }

    FolderListing& m_out;
    std::size_t m_maxEntries;
    std::string m_given;
    std::set<fs::path> m_visited;  // real paths of the folders listed
    std::vector<fs::path> m_chain; // real paths of the folders being listed, outermost first
    std::size_t m_entries = 0;
    bool m_stopped = false;
};

} // namespace

FolderListing listPieceFiles(std::string_view folder, std::size_t maxEntries) {
    FolderListing out;
    const std::string given(folder);
    if (!isFolder(folder)) {
        out.problems.push_back("Dossier introuvable : " + given);
        return out;
    }
    try {
        Lister(out, maxEntries).list(pathOf(folder), given);
    } catch (const std::exception& e) {
        // Only memory can fail here (every call above takes an error code).
        out.problems.push_back("Dossier illisible (" + given + ") : " + e.what());
    }
    return out;
}

bool isFolder(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return false;
    std::error_code ec;
    return fs::is_directory(pathOf(path), ec);
}

} // namespace korvane::save
