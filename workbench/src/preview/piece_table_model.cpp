/*
 * Flattens a list of bars into one row per piece copy, numbering bars from 1, and serves those
 * rows to a Qt table view, turning numbers into text only when the view asks for a cell. setBars
 * resets the model and, in the same pass, records the widest text each column can take; widestCell
 * reports those widths. The bar column exists only when there are several bars, so columnKind
 * shifts view columns by one otherwise, and every data, header and width lookup goes through it.
 * Lengths are formatted in the unit given to the last setBars.
 */
#include "preview/piece_table_model.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <cmath>

#include <core/text/text.h>
#include <report/svg.h>
#include "kit/qt_text.h"

namespace korvane {
namespace {

// Counts the characters of n's decimal text, a minus sign included: digits(40) is 2 and
// digits(-40) is 3.
int digits(int n) {
    return static_cast<int>(std::to_string(n).size());
}

// The most characters a length cell can take for lengths up to `largest` in magnitude:
// feet-inches texts vary with the fraction, so the longest inch part is assumed.
int lengthChars(double largest, bool negative, Unit unit) {
    // An infinite or NaN magnitude gets a fixed width of 12 instead of being formatted.
    if (!std::isfinite(largest))
        return 12;
    const int sign = negative ? 1 : 0;
    if (isImp(unit)) {
        // One foot more than the whole feet in `largest`, so the foot count's text is never
        // shorter than any foot part a cell shows.
        const double feet = std::floor(largest / MM_PER_FOOT) + 1;
        return sign + static_cast<int>(plainNumber(feet).size()) +
               static_cast<int>(std::string_view("' 11-15/16\"").size());
    }
    // Millimetre cells are sized by the largest magnitude printed with two decimals, plus one
    // character when any value of the column was negative.
    return sign + static_cast<int>(fixed(largest, 2).size());
}

// Copy 1 or lower has no suffix; copy 3 gives " (copie 3)".
QString copySuffix(int copy) {
    return copy > 1 ? QStringLiteral(" (copie %1)").arg(copy) : QString();
}

} // namespace

PieceTableModel::PieceTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// All rows are rebuilt between beginResetModel and endResetModel, so attached views drop their old
// rows; the same walk collects each column's maxima, so widths need no second pass.
void PieceTableModel::setBars(const std::vector<Bar>& bars, Unit unit) {
    beginResetModel();
    m_rows.clear();
    std::size_t count = 0;
    for (const Bar& bar : bars)
        count += bar.items.size();
    // One row per item across all bars, so the push_back calls below never reallocate.
    m_rows.reserve(count);
    m_severalBars = bars.size() > 1;
    m_unit = unit;
    m_nameChars = 0;
    int maxNum = 0;
    int maxCopy = 0;
    // Index 0, 1 and 2 hold length, start and end, in the order of m_lengthChars.
    double largest[3] = {0, 0, 0};
    bool negative[3] = {false, false, false};
    for (std::size_t b = 0; b < bars.size(); ++b) {
        for (const PlanItem& item : bars[b].items) {
            Row row;
            row.bar = static_cast<int>(b) + 1;
            row.num = item.num;
            row.copy = item.copy;
            row.fileIdx = item.fileIdx;
            row.name = qs(item.name);
            row.length = item.length;
            row.start = item.start;
            row.end = item.end;
            m_nameChars = std::max(m_nameChars, static_cast<int>(row.name.size()));
            maxNum = std::max(maxNum, std::abs(item.num));
            maxCopy = std::max(maxCopy, item.copy);
            const double values[3] = {item.length, item.start, item.end};
            for (int k = 0; k < 3; ++k) {
                // Magnitude and sign are tracked apart: -5 and 5 take the same digits, and the
                // sign adds one character only if some value was negative.
                largest[k] = std::max(largest[k], std::fabs(values[k]));
                negative[k] = negative[k] || values[k] < 0;
            }
            m_rows.push_back(std::move(row));
        }
    }
    // Names are sized with the longest suffix: the highest copy number has the most digits, so
    // copy 12 adds the length of " (copie 12)".
    if (maxCopy > 1)
        m_nameChars += static_cast<int>(copySuffix(maxCopy).size());
    // One character over maxNum's digits, room for a minus sign since maxNum is a magnitude:
    // numbers up to 999 give 4.
    m_numChars = digits(maxNum) + 1;
    // Twelve bars give 2; no bars still give 1.
    m_barChars = digits(static_cast<int>(bars.size()));
    for (int k = 0; k < 3; ++k)
        m_lengthChars[k] = lengthChars(largest[k], negative[k], unit);
    endResetModel();
}

PieceTableModel::Column PieceTableModel::columnKind(int column) const {
    // With one bar the Barre column is absent, so view column 0 maps to Num; the clamp keeps any
    // out-of-range column on Bar or End.
    const int c = m_severalBars ? column : column + 1;
    return static_cast<Column>(std::clamp(c, 0, 5));
}

int PieceTableModel::widestCell(int column) const {
    switch (columnKind(column)) {
    case Column::Bar:
        return m_barChars;
    case Column::Num:
        return m_numChars;
    case Column::Piece:
        return m_nameChars;
    case Column::Length:
        return m_lengthChars[0];
    case Column::Start:
        return m_lengthChars[1];
    case Column::End:
        return m_lengthChars[2];
    }
    return 0;
}

int PieceTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PieceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (m_severalBars ? 6 : 5);
}

QString PieceTableModel::lengthText(double mm) const {
    return qs(fmtCell(mm, m_unit));
}

QVariant PieceTableModel::data(const QModelIndex& index, int role) const {
    // Indexes from another model, out of range or with a parent are refused before m_rows is
    // indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    const Column kind = columnKind(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (kind) {
        case Column::Bar:
            return QString::number(row.bar);
        case Column::Num:
            return QString::number(row.num);
        case Column::Piece:
            // The shown text joins name and suffix; NameRole and CopyRole give the two parts on
            // their own.
            return row.name + copySuffix(row.copy);
        case Column::Length:
            return lengthText(row.length);
        case Column::Start:
            return lengthText(row.start);
        case Column::End:
            return lengthText(row.end);
        }
        break;
    case NameRole:
        if (kind == Column::Piece)
            return row.name;
        break;
    case CopyRole:
        if (kind == Column::Piece)
            return copySuffix(row.copy);
        break;
    case ColorRole:
    // Both roles give the colour that itemColor picks for the row's file index, read by QColor
    // from that text.
    case Qt::DecorationRole:
        if (kind == Column::Piece) {
            const std::string_view color = itemColor(row.fileIdx);
            return QColor(QString::fromLatin1(color.data(), static_cast<qsizetype>(color.size())));
        }
        break;
    case Qt::FontRole:
        if (kind == Column::Num) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        break;
    case Qt::TextAlignmentRole:
        // Every cell is left-aligned and vertically centred, whatever its column.
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        break;
    }
    return {};
}

QVariant PieceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers within the current column count have content.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    // Lengths carry their unit in millimetres; feet-inches texts carry their own marks.
    const QString suffix = isImp(m_unit) ? QString() : QStringLiteral(" (mm)");
    switch (columnKind(section)) {
    case Column::Bar:
        return QStringLiteral("Barre");
    case Column::Num:
        return QStringLiteral("N°");
    case Column::Piece:
        return QStringLiteral("Pièce");
    case Column::Length:
        return QStringLiteral("Longueur") + suffix;
    case Column::Start:
        return QStringLiteral("Début") + suffix;
    case Column::End:
        return QStringLiteral("Fin") + suffix;
    }
    return {};
}

Qt::ItemFlags PieceTableModel::flags(const QModelIndex& index) const {
    // Cells are enabled but neither selectable nor editable.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace korvane
