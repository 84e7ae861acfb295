#pragma once
// The result panel: the report buttons, the drawing zoom and, per merged bar, its summary,
// its verification and its face drawing. The per-bar blocks come with their builders.

#include "core/merge/merge.h"
#include "core/units/units.h"
#include "workbench/panel.h"

class QComboBox;
class QPushButton;

namespace korvane {

class ResultPanel final : public Panel {
    Q_OBJECT
public:
    explicit ResultPanel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultPanel)

    // Redraws every bar's block from the result.
    void showResult(const MergeResult& result, Unit unit);
    // The drawing zoom: the choice read as a decimal, NaN and 0 giving 1.
    double zoom() const;

    QWidget* resultBars() const { return m_resultBars; }

signals:
    void zoomChanged();
    void csvRequested();
    void printRequested();

private:
    QPushButton* m_btnCsv;
    QPushButton* m_btnPrint;
    QComboBox* m_zoom;
    QWidget* m_resultBars;
};

} // namespace korvane
