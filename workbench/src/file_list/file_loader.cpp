/*
 * Turns dropped or chosen paths into parsed piece-file entries. holdsFolder and expandFolders
 * replace folders by the piece files listed inside them. load filters the paths by name, starts
 * one read per kept file through the replaceable reader, and gathers the results in a batch that
 * all its continuations share. Each continuation runs on the loader's thread, stamps an id and
 * fills its slot; the last one to run emits batchReady with every entry in the order the paths
 * were given. m_pending counts the batches still in flight.
 */
#include "file_list/file_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>

#include <core/nc1/file_name.h>
#include <save/folder.h>

namespace korvane {

bool isPieceFileName(const QString& name) {
    // Forwards to the std::string overload, which gets the name as UTF-8 through toStdString.
    return korvane::isPieceFileName(name.toStdString());
}

bool holdsFolder(const QStringList& paths) {
    for (const QString& path : paths) {
        // Stops at the first folder; an empty list gives false.
        if (save::isFolder(path.toStdString()))
            return true;
    }
    return false;
}

DroppedPaths expandFolders(const QStringList& paths) {
    DroppedPaths out;
    for (const QString& path : paths) {
        const std::string utf8 = path.toStdString();
        // Anything that is not a folder, including a path that does not exist, passes through
        // unchanged and keeps its place among the folders' files.
        if (!save::isFolder(utf8)) {
            out.files.append(path);
            continue;
        }
        save::FolderListing listing = save::listPieceFiles(utf8);
        for (const std::string& file : listing.pieceFiles)
            out.files.append(QString::fromStdString(file));
        for (const std::string& name : listing.ignored)
            out.ignored.append(QString::fromStdString(name));
        // The problems are moved out, since the listing is a local that is dropped at the end of
        // the iteration.
        for (std::string& problem : listing.problems)
            out.problems.push_back(std::move(problem));
    }
    return out;
}

// Never throws. Every failure, a thrown exception included, gives an unreadable entry. The id is
// always 0 here, and load sets the real one later.
FileEntry readPieceFileNow(const QString& path, const QString& name, CodePageChoice codePage) {
    const std::string n = name.toStdString();
    try {
        // Only ordinary files: a device or a pipe named *.nc1 could block a read forever.
        if (!QFileInfo(path).isFile())
            return makeUnreadableEntry(0, n);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return makeUnreadableEntry(0, n);
        const QByteArray bytes = file.readAll();
        // readAll returns whatever it got before an error, so this check keeps a truncated file
        // from being parsed as if it were whole.
        if (file.error() != QFileDevice::NoError)
            return makeUnreadableEntry(0, n);
        // The view spans exactly bytes.size() bytes, so zero bytes inside the file are kept.
        return makeFileEntry(
            0, n, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), codePage);
    } catch (...) {
        // Out of memory on a huge file: the entry reports the file as unreadable.
        return makeUnreadableEntry(0, n);
    }
}

QFuture<FileEntry> readPieceFile(const QString& path, const QString& name, CodePageChoice codePage) {
    // The lambda holds its own copies of the strings and the code page while it runs on the global
    // thread pool.
    return QtConcurrent::run([path, name, codePage] { return readPieceFileNow(path, name, codePage); });
}

FileLoader::FileLoader(QObject* parent)
    : QObject(parent)
    , m_reader([](const QString& path, const QString& name, CodePageChoice codePage) {
        return readPieceFile(path, name, codePage);
    }) {}

bool FileLoader::load(const QStringList& paths, QStringList* ignored) {
    // Shared by every continuation of one call. Each read fills one slot, and `left` counts the
    // slots still empty.
    struct Batch {
        std::vector<std::optional<FileEntry>> entries;
        std::size_t left = 0;
    };
    // Each continuation holds a copy of the pointer, so the batch lives until the last of them has
    // run.
    auto batch = std::make_shared<Batch>();
    QList<std::pair<QString, QString>> kept;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // Paths are sorted by file name alone; a path whose name is rejected goes to `ignored`
        // only when the caller passed a list.
        if (isPieceFileName(name))
            kept.append({path, name});
        else if (ignored)
            ignored->append(name);
    }
    // No read starts, and m_pending stays as it was.
    if (kept.isEmpty())
        return false;
    batch->entries.resize(static_cast<std::size_t>(kept.size()));
    batch->left = batch->entries.size();
    // Counts batches, not files, and is decremented only when this batch's last read arrives.
    ++m_pending;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Because `this` is the context, the continuation runs on the loader's thread, so m_nextId
        // and the batch are touched from one thread only. A continuation that takes the value is
        // skipped if the future holds an exception, so such a batch would never complete.
        m_reader(kept[i].first, kept[i].second, m_codePage).then(this, [this, batch, slot](FileEntry entry) {
            // Ids follow the order in which reads complete; places follow the given order.
            entry.id = m_nextId++;
            batch->entries[slot] = std::move(entry);
            // The slot is written before the count drops, so when the count reaches zero every
            // slot holds an entry.
            if (--batch->left > 0)
                return;
            std::vector<FileEntry> ready;
            ready.reserve(batch->entries.size());
            for (auto& e : batch->entries)
                ready.push_back(std::move(*e));
            // Decremented before the emit, so a handler of batchReady sees pendingBatches without
            // this batch.
            --m_pending;
            emit batchReady(ready);
        });
    }
    return true;
}

} // namespace korvane
