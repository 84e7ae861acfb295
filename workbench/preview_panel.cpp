/*
 * Builds the preview panel, hidden at first, as a column of a stats area, a message box and a bars
 * area. It redraws from a plan by handing the plan's errors and warnings to the message box.
 */
#include "workbench/preview_panel.h"

#include <QVBoxLayout>

#include "workbench/message_box.h"

namespace korvane {

PreviewPanel::PreviewPanel(QWidget* parent) : Panel(QStringLiteral("Aperçu avant fusion"), parent)
{
    setObjectName(QStringLiteral("previewPanel"));
    m_stats = new QWidget(this);
    m_stats->setObjectName(QStringLiteral("stats"));
    body()->addWidget(m_stats);
    m_previewMsg = new MessageBox(QStringLiteral("previewMsg"), this);
    body()->addWidget(m_previewMsg);
    m_barsPreview = new QWidget(this);
    m_barsPreview->setObjectName(QStringLiteral("barsPreview"));
    body()->addWidget(m_barsPreview);
    // The panel stays hidden until some caller shows it.
    hide();
}

void PreviewPanel::showPlan(const Plan& plan, const std::vector<FileEntry>& files, Unit unit)
{
    (void)files;
    (void)unit;
    showMessages(m_previewMsg, plan.errors, plan.warnings);
}

} // namespace korvane
