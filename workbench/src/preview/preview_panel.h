#pragma once
// The preview panel: what a merge run would produce from the current list and parameters,
// rebuilt from a fresh plan at every change: the figures, the plan's findings, one drawing
// per bar and the table of piece copies.

#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/plan.h>
#include <core/plan/project.h>
#include <core/units/units.h>
#include <report/preview_stats.h>
#include "kit/panel.h"

class QLabel;

namespace korvane {

class BarHeader;
class InlineMessage;
class PieceTable;
class PieceTableModel;
class PlanBars;
class ProjectView;
class StatBox;
class StatRow;
class DrawingView;

class PreviewPanel final : public Panel {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PreviewPanel)

    // Redraws the panel from a freshly computed plan. `okText`: the optimised distribution's
    // line, shown with the plan's errors and warnings.
    void showPlan(const Plan& plan, const std::vector<FileEntry>& files, Unit unit,
                  const std::string& okText = {});
    // The statistic boxes from figures made elsewhere.
    void showStats(const PreviewStats& stats);

    // The line under the plan's messages that points to the project mode while several
    // profiles are refused; hidden otherwise.
    void setGroupHint(bool shown);
    QLabel* groupHint() const { return m_groupHint; }

    // Redraws the panel for a whole project: the statistics over every group, the project's
    // own messages (with `okText`), then one section per group.
    void showProject(const ProjectPlan& plan, std::size_t fileCount, Unit unit,
                     const std::string& okText = {});
    ProjectView* projectView() const { return m_projectView; }

    InlineMessage* previewMsg() const { return m_previewMsg; }
    PlanBars* barsPreview() const { return m_barsPreview; }
    StatBox* wasteBox() const { return m_stWaste; }
    StatBox* newBox() const { return m_stNew; }
    PieceTable* pieceTable() const { return m_table; }
    PieceTableModel* pieceModel() const { return m_model; }

    // The bars drawn by the last showPlan; a bar's header and drawing are null while the bar
    // is out of view.
    int barCount() const;
    BarHeader* barHeader(int bar) const;
    DrawingView* barView(int bar) const;
    // The width the last drawings were laid out for.
    int baseWidth() const { return m_baseWidth; }

signals:
    // The bar area took another width without the window being resized (the column's
    // scroll bar came or went): the drawings no longer fit it and want a redraw.
    void barsWidthChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bars of a one-profile plan and their table.
    void drawBars(const Plan& plan, Unit unit);

    StatRow* m_stats;
    StatBox* m_stPieces;
    StatBox* m_stFiles;
    StatBox* m_stBars;
    StatBox* m_stLen;
    StatBox* m_stWaste;
    StatBox* m_stNew; // on a stock list: the new steel bought
    InlineMessage* m_previewMsg;
    QLabel* m_groupHint;
    PlanBars* m_barsPreview;
    ProjectView* m_projectView;
    PieceTableModel* m_model;
    PieceTable* m_table;
    int m_baseWidth = 0;
};

} // namespace korvane
