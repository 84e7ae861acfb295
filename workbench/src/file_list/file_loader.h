#pragma once
// Reading piece files off the window's thread. Each batch of files lands in the list whole,
// in the order it was given, once its last read has completed.

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

#include <core/plan/file_entry.h>

namespace korvane {

// Reads one file and builds its entry (the id is set later, on the window's thread).
// The returned future completes on any thread; it must never hold an exception.
using FileReadFn = std::function<QFuture<FileEntry>(const QString& path, const QString& name)>;

// Reads, decodes and parses on the global thread pool.
QFuture<FileEntry> readPieceFile(const QString& path, const QString& name);
// The same work, done in the calling thread.
FileEntry readPieceFileNow(const QString& path, const QString& name);

// True for names ending in ".nc1" or ".nc", letters in any case.
bool isPieceFileName(const QString& name);

class FileLoader final : public QObject {
    Q_OBJECT
public:
    explicit FileLoader(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(FileLoader)

    void setReader(FileReadFn reader) { m_reader = std::move(reader); }
    // Starts reading every piece file of `paths` at once; the names of the other files go to
    // `ignored` when given. Returns false when no piece file remains (nothing starts).
    bool load(const QStringList& paths, QStringList* ignored = nullptr);

    int nextId() const { return m_nextId; }
    int pendingBatches() const { return m_pending; }

signals:
    void batchReady(const std::vector<korvane::FileEntry>& entries);

private:
    FileReadFn m_reader;
    int m_nextId = 1;
    int m_pending = 0;
};

} // namespace korvane
