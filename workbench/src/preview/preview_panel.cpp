/*
 * Builds the preview panel's widgets once (statistic boxes, the message line, the group hint, the
 * bar column, the project view and the piece table) and then switches between two modes. showPlan
 * shows the one-profile bars and table and hides the project view; showProject does the reverse,
 * first emptying the bars and table with an empty plan. drawBars is the one place that sets
 * m_baseWidth, feeding the same plan to the bar column and to the table model. The event filter
 * compares that width with the bar column's current width to ask for a redraw.
 */
#include "preview/preview_panel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <string>

#include <report/preview_stats.h>
#include <report/project_preview.h>
#include <report/theme.h>
#include "drawing/drawing_view.h"
#include "kit/inline_message.h"
#include "kit/qt_text.h"
#include "kit/style.h"
#include "preview/piece_table.h"
#include "preview/piece_table_model.h"
#include "preview/plan_bars.h"
#include "preview/project_view.h"
#include "preview/stat_box.h"

namespace korvane {
namespace {

// Gap in pixels between the bars and the piece table.
constexpr int TABLE_SPACE_ABOVE = 12;

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent)
    : Panel(QStringLiteral("Aperçu avant fusion"), parent) {
    setObjectName(QStringLiteral("previewPanel"));

    m_stats = new StatRow(this);
    m_stats->setObjectName(QStringLiteral("stats"));
    m_stPieces = new StatBox(QStringLiteral("stPieces"), QString());
    m_stFiles = new StatBox(QStringLiteral("stFiles"), QString());
    m_stBars = new StatBox(QStringLiteral("stBars"), QStringLiteral("stBarsSub"));
    m_stLen = new StatBox(QStringLiteral("stLen"), QStringLiteral("stLenSub"));
    m_stWaste = new StatBox(QStringLiteral("stWaste"), QStringLiteral("stWasteSub"));
    m_stWaste->setObjectName(QStringLiteral("stWasteBox"));
    m_stNew = new StatBox(QStringLiteral("stNew"), QString());
    m_stNew->setObjectName(QStringLiteral("stNewBox"));
    // The boxes sit in the row in this order; StatRow owns their placement.
    for (StatBox* box : {m_stPieces, m_stFiles, m_stBars, m_stLen, m_stWaste, m_stNew})
        m_stats->addBox(box);
    // Waste and new-stock boxes stay hidden until showStats finds them wanted.
    m_stWaste->hide();
    m_stNew->hide();
    body()->addWidget(m_stats);

    m_previewMsg = new InlineMessage(QStringLiteral("previewMsg"), this);
    body()->addWidget(m_previewMsg);
    // GROUP_MODE_HINT is read as UTF-8, and plain-text format keeps any markup-like characters
    // literal.
    m_groupHint = new QLabel(
        QString::fromUtf8(GROUP_MODE_HINT.data(), static_cast<qsizetype>(GROUP_MODE_HINT.size())), this);
    m_groupHint->setObjectName(QStringLiteral("groupHint"));
    m_groupHint->setTextFormat(Qt::PlainText);
    m_groupHint->setWordWrap(true);
    m_groupHint->setContentsMargins(0, 6, 0, 0);
    m_groupHint->hide();
    body()->addWidget(m_groupHint);

    m_barsPreview = new PlanBars(this);
    body()->addWidget(m_barsPreview);
    // The panel watches the bar column's resizes; see eventFilter.
    m_barsPreview->installEventFilter(this);
    m_projectView = new ProjectView(this);
    m_projectView->hide();
    body()->addWidget(m_projectView);

    body()->addSpacing(TABLE_SPACE_ABOVE);
    m_model = new PieceTableModel(this);
    m_table = new PieceTable(m_model, this);
    body()->addWidget(m_table);
    // An empty model and a fitted table give the table its size before any plan arrives; the panel
    // itself starts hidden.
    m_model->setBars({}, Unit::Mm);
    m_table->refit();
    hide();
}

int PreviewPanel::barCount() const {
    return m_barsPreview->barCount();
}

BarHeader* PreviewPanel::barHeader(int bar) const {
    return m_barsPreview->barHeader(bar);
}

DrawingView* PreviewPanel::barView(int bar) const {
    return m_barsPreview->barView(bar);
}

void PreviewPanel::showPlan(const Plan& plan, const std::vector<FileEntry>& files, Unit unit,
                            const std::string& okText) {
    m_projectView->hide();
    m_barsPreview->show();
    m_table->show();
    // The statistics take the file count from `files`; the entries themselves are not read here.
    showStats(previewStats(plan, files.size(), unit));
    showMessages(m_previewMsg, plan.errors, plan.warnings, okText);
    drawBars(plan, unit);
}

void PreviewPanel::showStats(const PreviewStats& stats) {
    m_stPieces->setTexts(qs(stats.pieces), QStringLiteral("pièces au total"));
    m_stFiles->setTexts(qs(stats.files), QStringLiteral("fichiers .nc1"));
    m_stBars->setTexts(qs(stats.bars), qs(stats.barsCaption));
    m_stLen->setTexts(qs(stats.used), qs(stats.usedCaption));
    m_stWaste->setTexts(qs(stats.waste), qs(stats.wasteCaption));
    m_stWaste->setVisible(stats.showWaste);
    m_stNew->setTexts(qs(stats.newStock), QStringLiteral("neuf acheté"));
    m_stNew->setVisible(stats.showNew);
    // Box visibility may have just changed, so the row is laid out again.
    m_stats->relayout();
}

void PreviewPanel::showProject(const ProjectPlan& plan, std::size_t fileCount, Unit unit,
                               const std::string& okText) {
    showStats(projectStats(plan, fileCount, unit));
    showMessages(m_previewMsg, plan.errors, plan.warnings, okText);
    // The one-profile bars and table stand aside; their blocks are kept for later.
    drawBars(Plan{}, unit);
    m_barsPreview->hide();
    m_table->hide();
    m_projectView->show();
    m_projectView->showProject(plan, unit, bodyInnerWidth());
}

void PreviewPanel::drawBars(const Plan& plan, Unit unit) {
    // Bars are drawn even when the plan has errors.
    m_baseWidth = drawingBaseWidth(bodyInnerWidth());
    m_barsPreview->setPlan(plan, unit, m_baseWidth);

    m_model->setBars(plan.bars, unit);
    // The table refits after the model reset so columns and height match the new rows.
    m_table->refit();
}

void PreviewPanel::setGroupHint(bool shown) {
    m_groupHint->setVisible(shown);
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    // Emits only for a visible panel that has bars, and only when the new width would give a
    // different drawing base width; a resize that keeps the same base width asks for nothing. The
    // event always reaches Panel::eventFilter as well.
    if (watched == m_barsPreview && event->type() == QEvent::Resize && isVisible() && barCount() > 0 &&
        drawingBaseWidth(m_barsPreview->width()) != m_baseWidth)
        emit barsWidthChanged();
    return Panel::eventFilter(watched, event);
}

} // namespace korvane
