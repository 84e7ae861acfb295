#pragma once
// Reading piece files off the window's thread. Each batch of files lands in the list whole,
// in the order it was given, once its last read has completed.

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include <core/plan/file_entry.h>

namespace korvane {

// Reads one file and builds its entry (the id is set later, on the window's thread); bytes
// that are not UTF-8 are read in `codePage` (none: the one their words suggest).
// The returned future completes on any thread; it must never hold an exception.
using FileReadFn =
    std::function<QFuture<FileEntry>(const QString& path, const QString& name, CodePageChoice codePage)>;

// Reads, decodes and parses on the global thread pool.
QFuture<FileEntry> readPieceFile(const QString& path, const QString& name, CodePageChoice codePage = {});
// The same work, done in the calling thread.
FileEntry readPieceFileNow(const QString& path, const QString& name, CodePageChoice codePage = {});

// True for names ending in ".nc1" or ".nc", letters in any case.
bool isPieceFileName(const QString& name);

// A drop or a choice once its folders are walked: the paths to read, in order, the names
// left out of the folders (relative to the folder given) and what could not be listed.
struct DroppedPaths {
    QStringList files;
    QStringList ignored;
    std::vector<std::string> problems;
};

// Whether any of `paths` names a folder (through links).
bool holdsFolder(const QStringList& paths);
// Replaces each folder of `paths` by the piece files it holds, sub-folders included, in
// natural name order; other paths keep their place. Walks the disk: meant for a worker thread.
DroppedPaths expandFolders(const QStringList& paths);

class FileLoader final : public QObject {
    Q_OBJECT
public:
    explicit FileLoader(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(FileLoader)

    void setReader(FileReadFn reader) { m_reader = std::move(reader); }
    // The code page the reads started from now on use for files that are not UTF-8.
    void setCodePage(CodePageChoice codePage) { m_codePage = codePage; }
    // Starts reading every piece file of `paths` at once; the names of the other files go to
    // `ignored` when given. Returns false when no piece file remains (nothing starts).
    bool load(const QStringList& paths, QStringList* ignored = nullptr);

    int nextId() const { return m_nextId; }
    int pendingBatches() const { return m_pending; }

signals:
    void batchReady(const std::vector<korvane::FileEntry>& entries);

private:
    FileReadFn m_reader;
    CodePageChoice m_codePage;
    int m_nextId = 1;
    int m_pending = 0;
};

} // namespace korvane
