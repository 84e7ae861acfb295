#pragma once
// The preview panel: what a merge run would produce from the current list and parameters.
// For now it shows the plan's errors and warnings; figures, drawings and the piece table
// come with their builders.

#include <vector>

#include "core/plan/file_entry.h"
#include "core/plan/plan.h"
#include "core/units/units.h"
#include "workbench/panel.h"

namespace korvane {

class MessageBox;

class PreviewPanel final : public Panel {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PreviewPanel)

    // Redraws the panel from a freshly computed plan.
    void showPlan(const Plan& plan, const std::vector<FileEntry>& files, Unit unit);

    MessageBox* previewMsg() const { return m_previewMsg; }
    QWidget* barsPreview() const { return m_barsPreview; }

private:
    QWidget* m_stats;
    MessageBox* m_previewMsg;
    QWidget* m_barsPreview;
};

} // namespace korvane
