#pragma once
// The result panel: the report buttons, the drawing zoom and the merged bars (result_bars.h).

#include <memory>

#include <core/merge/merge.h>
#include <core/merge/project.h>
#include <core/units/units.h>
#include "kit/panel.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace korvane {

class BarHeader;
class InlineMessage;
class PaintedText;
class RowButton;
class DrawingView;
class ProjectResultView;
class ResultBars;

class ResultPanel final : public Panel {
    Q_OBJECT
public:
    explicit ResultPanel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultPanel)

    // Redraws the bars from (a copy of) the result; only the bars in view are built. With
    // `minRemnant` above 0 the bars' leftovers at least that long are listed above them.
    void showResult(const MergeResult& result, Unit unit, double minRemnant = 0);
    // A project's result: its totals and verification, then one section per group.
    void showProject(std::shared_ptr<const ProjectResult> result, Unit unit, double minRemnant = 0);
    // Lets go of the result shown.
    void clearResult();
    // The drawing zoom: the choice read as a decimal, NaN and 0 giving 1.
    double zoom() const;

    ResultBars* resultBars() const { return m_resultBars; }
    ProjectResultView* projectView() const { return m_projectView; }
    // The leftovers of a one-profile result (hidden without a minimum length).
    QLabel* remnantList() const { return m_remnants; }
    // The outcome of the purchase list's and the leftovers' exports.
    InlineMessage* exportMsg() const { return m_exportMsg; }
    QComboBox* zoomChoice() const { return m_zoom; }

    // The bars shown by the last showResult, and the parts of each bar's block while it is
    // built (in view); null otherwise.
    int barCount() const;
    BarHeader* barHeader(int bar) const;
    RowButton* saveButton(int bar) const;
    PaintedText* summary(int bar) const;
    InlineMessage* verification(int bar) const;
    DrawingView* faceView(int bar) const;
    // The width the last face drawings were laid out for (before the zoom).
    int baseWidth() const { return m_baseWidth; }

signals:
    void zoomChanged();
    void csvRequested();
    void printRequested();
    void purchaseRequested();
    void remnantsRequested();
    // The "Enregistrer" button of bar `bar` of a project's group `group` (both from 0).
    void groupBarSaveRequested(int group, int bar);
    // The small "Enregistrer" button of bar `barIndex` (from 0) was pressed.
    void saveBarRequested(int barIndex);
    // The result area took another width without the window being resized (the column's
    // scroll bar came or went): the face drawings no longer fit it and want a redraw.
    void barsWidthChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_btnCsv;
    QPushButton* m_btnPrint;
    QPushButton* m_btnPurchase;
    QPushButton* m_btnRemnants;
    InlineMessage* m_exportMsg;
    QLabel* m_remnants;
    ProjectResultView* m_projectView;
    QComboBox* m_zoom;
    ResultBars* m_resultBars;
    int m_baseWidth = 0;
};

} // namespace korvane
