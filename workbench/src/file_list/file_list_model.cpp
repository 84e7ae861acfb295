/*
 * Builds the rows of the piece file list from the window's entries and serves their texts, colours
 * and quantity to the view by role. setEntries resets the whole model and makes each row's name,
 * meta line and note once, so data() only reads stored values. Quantity edits, moves and removals
 * first change m_rows and then emit quantityCommitted, moveRequested or removeRequested, so the
 * window can do the same to its entries. A drag carries the source row's number as plain text,
 * which dropMimeData reads back through draggedRow and turns into a one-row move.
 */
#include "file_list/file_list_model.h"

#include <QMimeData>
#include <QStringList>

#include <core/plan/params.h>
#include <core/text/text.h>
#include <report/theme.h>
#include "kit/qt_text.h"
#include "kit/style.h"

namespace korvane {
namespace {

const QString IGNORED_LEAD = QStringLiteral("Blocs non pris en charge, ignorés à la fusion : ");

} // namespace

// Gives the place name, the length to two decimals in the display unit and the profile; each cut's
// web and flange angles follow one " | ", and two cuts are joined by ", ".
QString metaText(const Piece& piece, Unit unit) {
    QString text = QStringLiteral("Pièce %1 | %2 | %3")
                       .arg(qs(piece.pos_name), qs(fmtLen(piece.length, unit, 2)), qs(piece.profile));
    QStringList cuts;
    if (piece.hasStartCut)
        cuts.append(
            QStringLiteral("coupe début %1° / %2°").arg(qs(piece.cuts.webStart), qs(piece.cuts.flangeStart)));
    if (piece.hasEndCut)
        cuts.append(
            QStringLiteral("coupe fin %1° / %2°").arg(qs(piece.cuts.webEnd), qs(piece.cuts.flangeEnd)));
    // With no cut on either end the text ends after the profile.
    if (!cuts.isEmpty())
        text += QStringLiteral(" | ") + cuts.join(QStringLiteral(", "));
    return text;
}

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void FileListModel::setEntries(const std::vector<FileEntry>& files, Unit unit) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(files.size());
    for (const FileEntry& entry : files) {
        Row row;
        row.id = entry.id;
        row.qty = entry.qty;
        row.name = qs(entry.name);
        // Readability rests only on whether the entry was parsed; an unparsed entry gets no meta
        // line and an error note instead.
        row.readable = entry.parsed != nullptr;
        if (entry.parsed) {
            row.meta = metaText(*entry.parsed, unit);
            if (!entry.parsed->ignored.empty()) {
                QStringList tags;
                for (const auto& tag : entry.parsed->ignored)
                    tags.append(qs(tag));
                // The warning is set only when the piece lists ignored blocks, so an empty note
                // means the row shows no note line.
                row.note = IGNORED_LEAD + tags.join(QStringLiteral(", "));
            }
        } else {
            row.noteIsError = true;
            // A missing or empty parse error falls back to the generic unreadable text.
            row.note = entry.parseErr && !entry.parseErr->empty() ? qs(*entry.parseErr)
                                                                  : QStringLiteral("Fichier illisible");
        }
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.name;
    case HandleRole:
        // The number is the one-based place, so row 0 shows "⋮⋮ 1."; it is read from index.row()
        // and changes when the row moves.
        return QStringLiteral("⋮⋮ %1.").arg(index.row() + 1);
    case MetaRole:
        return row.meta;
    case SwatchRole:
        // Colours follow places: a move recolours the rows.
        return row.readable ? themeColor(fileColor(static_cast<std::size_t>(index.row()))) : QColor();
    case NoteRole:
        return row.note;
    case NoteColorRole:
        // An invalid colour goes with an empty note; an error note takes the error colour and any
        // other note the warning colour.
        return row.note.isEmpty() ? QColor() : themeColor(row.noteIsError ? theme::ERR : theme::WARN);
    case QuantityRole:
    case Qt::EditRole:
        return QVariant::fromValue<qint64>(row.qty);
    case EntryIdRole:
        return row.id;
    default:
        return {};
    }
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != QuantityRole && role != Qt::EditRole))
        return false;
    // Text follows the number-field rule (text that is not a number reads as empty); 2.5
    // gives 2, and 0, negatives, empty or unreadable values give 1.
    double number = 0;
    // A string goes through the number-field rule; any other value must convert to a whole number,
    // else the edit is refused and nothing is emitted.
    if (value.typeId() == QMetaType::QString) {
        number = parseInteger(numberFieldValue(value.toString().toStdString()));
    } else {
        bool ok = false;
        number = static_cast<double>(value.toLongLong(&ok));
        if (!ok)
            return false;
    }
    Row& row = m_rows[static_cast<std::size_t>(index.row())];
    row.qty = quantityFromInteger(number);
    // The row already holds the normalised quantity when both signals go out.
    emit dataChanged(index, index, {QuantityRole, Qt::EditRole});
    emit quantityCommitted(index.row(), row.id, row.qty);
    return true;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Selectable: the view selects the row being dragged.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
}

bool FileListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    const int rows = rowCount();
    // Only a single row of the flat list moves; destinationChild may equal the row count, meaning
    // after the last row.
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0 ||
        sourceRow >= rows || destinationChild < 0 || destinationChild > rows ||
        !beginMoveRows(sourceParent, sourceRow, sourceRow, destinationParent, destinationChild))
        return false; // beginMoveRows refuses a move onto the row's own place
    // destinationChild counts places before the row is taken out: moving row 1 to destinationChild
    // 4 puts it at index 3 once erased, and 3 is what moveRequested reports.
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    Row moved = std::move(m_rows[static_cast<std::size_t>(sourceRow)]);
    m_rows.erase(m_rows.begin() + sourceRow);
    m_rows.insert(m_rows.begin() + to, std::move(moved));
    endMoveRows();
    emit moveRequested(sourceRow, to);
    return true;
}

bool FileListModel::removeRows(int row, int count, const QModelIndex& parent) {
    // Only one row is removed at a time, and the window is told its index after it is gone.
    if (parent.isValid() || count != 1 || row < 0 || row >= rowCount())
        return false;
    beginRemoveRows(parent, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    emit removeRequested(row);
    return true;
}

QStringList FileListModel::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.size() != 1 || !checkIndex(indexes.front(), CheckIndexOption::IndexIsValid))
        return nullptr;
    // The returned object goes to the drag that asked for it; the text is the row's place, for
    // example "2".
    auto* mime = new QMimeData;
    mime->setText(QString::number(indexes.front().row()));
    return mime;
}

int FileListModel::draggedRow(const QMimeData* data) const {
    if (!data || !data->hasText())
        return -1;
    bool ok = false;
    const int row = data->text().toInt(&ok);
    // Text that is not a whole number, or a place outside the list, gives -1.
    return ok && row >= 0 && row < rowCount() ? row : -1;
}

bool FileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                    const QModelIndex& parent) const {
    // The parent must be a row of this list, so a drop between rows or past the end is refused.
    return action == Qt::MoveAction && parent.isValid() && parent.model() == this &&
           parent.row() < rowCount() && draggedRow(data) >= 0;
}

bool FileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Dropped onto row j, the row takes j's place: after it when coming from above.
    const int from = draggedRow(data);
    const int to = parent.row();
    // Dropping row 1 onto row 3 asks for destinationChild 4, which lands it at 3; dropping row 3
    // onto row 1 asks for 1. A drop onto itself succeeds without a move.
    return from == to || moveRow(QModelIndex(), from, QModelIndex(), to > from ? to + 1 : to);
}

} // namespace korvane
