#pragma once
// The rows of the preview's piece table: one per piece copy, bars in order and pieces in bar
// order. Rows hold numbers; their texts are made when a cell is shown, so that a list of ten
// thousand copies costs a few hundred kilobytes and no formatting up front.

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include <core/plan/plan.h>
#include <core/units/units.h>

namespace korvane {

class PieceTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the piece name alone
        CopyRole,                    // " (copie n)" for a copy after the first, else empty
        ColorRole,                   // the file colour (QColor)
    };
    enum class Column { Bar, Num, Piece, Length, Start, End };

    explicit PieceTableModel(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PieceTableModel)

    void setBars(const std::vector<Bar>& bars, Unit unit);

    // The "Barre" column is there only with several bars.
    bool severalBars() const { return m_severalBars; }
    Column columnKind(int column) const;
    // The most characters a cell of the column can hold (its texts are monospaced).
    int widestCell(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        int bar = 0;
        int num = 0;
        int copy = 0;
        int fileIdx = 0;
        QString name;
        double length = 0;
        double start = 0;
        double end = 0;
    };

    QString lengthText(double mm) const;

    std::vector<Row> m_rows;
    bool m_severalBars = false;
    Unit m_unit = Unit::Mm;
    int m_nameChars = 0;
    int m_numChars = 1;
    int m_barChars = 1;
    int m_lengthChars[3] = {0, 0, 0}; // length, start, end
};

} // namespace korvane
