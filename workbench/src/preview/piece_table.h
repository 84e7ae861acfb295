#pragma once
// The preview's piece table: full width, its header fixed at the top of a box at most 280 px
// high that scrolls. Rows are painted from the model's values only when in view.

#include <QTableView>

#include <vector>

namespace korvane {

class PieceTableModel;

class PieceTable final : public QTableView {
    Q_OBJECT
public:
    explicit PieceTable(PieceTableModel* model, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PieceTable)

    // Fits the columns and the box's height to the model's rows; call after each change.
    void refit();

    int rowHeightPx() const { return m_rowHeight; }
    int headerHeightPx() const { return m_headerHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    int contentHeight() const;

    PieceTableModel* m_model;
    int m_rowHeight = 26;
    int m_headerHeight = 28;
    std::vector<int> m_natural; // natural column widths
};

} // namespace korvane
