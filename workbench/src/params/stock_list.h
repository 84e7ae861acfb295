#pragma once
// The stock list shown for "Plusieurs longueurs…": rows of a length, a quantity, a profile
// (empty: any profile) and a remnant box, each with its remove button, and the buttons that
// add a row and save or load the list.

#include <QWidget>

#include <string>
#include <vector>

#include <core/plan/stock_list.h>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace korvane {

class InlineMessage;
class NumberField;
class RowButton;

class StockList final : public QWidget {
    Q_OBJECT
public:
    explicit StockList(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(StockList)

    std::vector<StockRowTexts> rows() const;
    // Each row's profile as typed, trimmed (as many as rows()).
    std::vector<std::string> profiles() const;
    // Replaces every row (an imported list), `profiles[i]` the profile of row i (missing:
    // none); one recomputation follows through changed().
    void setRows(const std::vector<StockRowTexts>& rows, const std::vector<std::string>& profiles = {});
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Gives the fields of the rows the planner leaves out the invalid border, and clears it
    // on the others.
    void markInvalid(const std::vector<int>& invalidRows);

    NumberField* lengthField(int row) const;
    QLineEdit* quantityField(int row) const;
    QLineEdit* profileField(int row) const;
    QCheckBox* remnantBox(int row) const;
    RowButton* removeButton(int row) const;
    // The message line under the list's buttons: the outcome of saving or loading the list.
    InlineMessage* message() const { return m_message; }

signals:
    void changed();
    void exportRequested();
    void importRequested();

private:
    struct Row {
        QWidget* box = nullptr;
        NumberField* length = nullptr;
        QLineEdit* quantity = nullptr;
        QLineEdit* profile = nullptr;
        QCheckBox* remnant = nullptr;
        RowButton* remove = nullptr;
    };

    void addRow(const StockRowTexts& texts, const std::string& profile = {});
    void removeRow(QWidget* box);
    void followRowCount();

    QVBoxLayout* m_rowLayout = nullptr;
    InlineMessage* m_message = nullptr;
    std::vector<Row> m_rows;
};

} // namespace korvane
