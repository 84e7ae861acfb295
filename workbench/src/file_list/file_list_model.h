#pragma once
// The piece file list as a model: one row per entry, in cutting order, holding the texts its
// row shows (made once per rebuild) and the quantity, the one value edited in place. The
// window owns the entries; the model turns the user's edits and row drops into requests.

#include <QAbstractListModel>
#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/units/units.h>

namespace korvane {

class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        // Qt::DisplayRole: the file name.
        HandleRole = Qt::UserRole + 1, // "⋮⋮ n.", n the place in the list
        MetaRole,                      // piece, length, profile and cuts; empty when unreadable
        SwatchRole,                    // the file colour (QColor); invalid when unreadable
        NoteRole,                      // the ignored-blocks warning or the error; empty when none
        NoteColorRole,                 // the note's colour (QColor)
        QuantityRole,                  // the quantity (qint64); Qt::EditRole too
        EntryIdRole,                   // the entry's id (int)
    };

    explicit FileListModel(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(FileListModel)

    // Rebuilds every row from the entries, in the display unit.
    void setEntries(const std::vector<FileEntry>& files, Unit unit);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A quantity edit: text by the number-field rule or a number; normalised, kept and reported.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The user's reordering and removal: the row moves or goes here, and the window is asked to
    // do the same with its entries (it then rebuilds the rows). One row at a time.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // A row drag carries the row's place as plain text and is always a move.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    // Only a row dragged onto another row (or itself) of this list; it takes that row's place.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The row a drag carries; -1 when it carries none of this list.
    int draggedRow(const QMimeData* data) const;

signals:
    // The user asks to move the entry at `from` to `to`, or to remove the one at `index`.
    void moveRequested(int from, int to);
    void removeRequested(int index);
    // A quantity was committed for the entry at `index` whose id is `entryId`.
    void quantityCommitted(int index, int entryId, std::int64_t qty);

private:
    struct Row {
        int id = 0;
        std::int64_t qty = 1;
        bool readable = false;
        bool noteIsError = false;
        QString name;
        QString meta;
        QString note;
    };

    std::vector<Row> m_rows;
};

// The meta line of a readable entry: piece, length, profile and its angle cuts.
QString metaText(const Piece& piece, Unit unit);

} // namespace korvane
