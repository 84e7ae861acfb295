#pragma once
// Writing the window's files: each save on a worker thread, so that a save with its flush to a
// slow or network drive never freezes the window. A text goes to the disk as the bytes of its
// code page; a character the code page lacks refuses the save before anything is written.

#include <QThreadPool>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <workbench/services.h>

class QObject;

namespace korvane::shell {

using NamedBytes = std::vector<std::pair<std::string, std::string>>; // [file name, bytes]

// What the saves write with: the saving stage, or in the tests a stand-in for a slow or
// failing disk. Both functions may be called from any thread.
struct Writer {
    std::function<void(std::string_view path, std::string_view bytes)> saveFile;
    std::function<std::vector<std::string>(std::string_view folder, const NamedBytes& files)> saveInFolder;
};
Writer systemWriter();

// One save done at once on this thread, with its outcome.
WriteOutcome writeFile(const FileToSave& file, const Writer& writer = systemWriter());
WriteOutcome writeInFolder(const QString& folder, const std::vector<FileToSave>& files,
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

private:
    void run(std::function<WriteOutcome()> save, QObject* context, Services::WriteDone done);

    Writer m_writer;
    QThreadPool m_pool;
};

} // namespace korvane::shell
