#pragma once
// The stock list shown for "Plusieurs longueurs…": rows of a length, a quantity and a remnant
// box, each with its remove button, and the buttons that add a row and save or load the list.

#include <QWidget>

#include <vector>

#include <core/plan/stock_list.h>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace korvane {

class NumberField;
class RowButton;

class StockList final : public QWidget {
    Q_OBJECT
public:
    explicit StockList(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(StockList)

    std::vector<StockRowTexts> rows() const;
    // Replaces every row (an imported list); one recomputation follows through changed().
    void setRows(const std::vector<StockRowTexts>& rows);
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Gives the fields of the rows the planner leaves out the invalid border, and clears it
    // on the others.
    void markInvalid(const std::vector<int>& invalidRows);

    NumberField* lengthField(int row) const;
    QLineEdit* quantityField(int row) const;
    QCheckBox* remnantBox(int row) const;
    RowButton* removeButton(int row) const;

signals:
    void changed();
    void exportRequested();
    void importRequested();

private:
    struct Row {
        QWidget* box = nullptr;
        NumberField* length = nullptr;
        QLineEdit* quantity = nullptr;
        QCheckBox* remnant = nullptr;
        RowButton* remove = nullptr;
    };

    void addRow(const StockRowTexts& texts);
    void removeRow(QWidget* box);
    void followRowCount();

    QVBoxLayout* m_rowLayout = nullptr;
    std::vector<Row> m_rows;
};

} // namespace korvane
