#pragma once
// Writing the window's files: each save on a worker thread, so that a save with its flush to a
// slow or network drive never freezes the window. A text goes to the disk as the bytes of its
// code page; a character the code page lacks refuses the save before anything is written.

#include <QThreadPool>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <workbench/services.h>

class QObject;

namespace korvane::shell {

using NamedBytes = std::vector<std::pair<std::string, std::string>>; // [file name, bytes]

// One sub-folder's files as bytes, and what writing them all gave: the paths written per
// sub-folder, and the first failure.
struct SubFolderBytes {
    std::string subFolder;
    NamedBytes files;
};
struct SubFoldersWritten {
    std::vector<std::vector<std::string>> paths;
    std::optional<std::string> error;
};

// What the saves write with: the saving stage, or in the tests a stand-in for a slow or
// failing disk. The functions may be called from any thread; an empty saveInSubFolders
// writes through the saving stage.
struct Writer {
    std::function<void(std::string_view path, std::string_view bytes)> saveFile;
    std::function<std::vector<std::string>(std::string_view folder, const NamedBytes& files)> saveInFolder;
    std::function<SubFoldersWritten(std::string_view folder, const std::vector<SubFolderBytes>& groups)>
        saveInSubFolders;
};
Writer systemWriter();

// One save done at once on this thread, with its outcome.
WriteOutcome writeFile(const FileToSave& file, const Writer& writer = systemWriter());
WriteOutcome writeInFolder(const QString& folder, const std::vector<FileToSave>& files,
                           const Writer& writer = systemWriter());
// Every group's files into its sub-folder: the paths written, groups in order, and the first
// failure, if any (the other groups are written all the same).
WriteOutcome writeInSubFolders(const QString& folder, const std::vector<FolderToSave>& groups,
                               const Writer& writer = systemWriter());

// Runs the saves as the window asks for them, on worker threads. The outcome comes back on the
// calling thread, in the order the saves complete, and only while `context` exists.
class SaveRunner final {
public:
    explicit SaveRunner(Writer writer = systemWriter());
    // Waits for the saves under way: closing the window never cuts a save short.
    ~SaveRunner();
    Q_DISABLE_COPY_MOVE(SaveRunner)

    void saveFile(FileToSave file, QObject* context, Services::WriteDone done);
    void saveInFolder(const QString& folder, std::vector<FileToSave> files, QObject* context,
                      Services::WriteDone done);
    void saveInSubFolders(const QString& folder, std::vector<FolderToSave> groups, QObject* context,
                          Services::WriteDone done);

private:
    void run(std::function<WriteOutcome()> save, QObject* context, Services::WriteDone done);

    Writer m_writer;
    QThreadPool m_pool;
};

} // namespace korvane::shell
