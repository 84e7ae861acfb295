#include "preview/preview_panel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include <report/bar_layout.h>
#include <report/preview_stats.h>
#include <report/project_preview.h>
#include <report/theme.h>
#include "drawing/bar_header.h"
#include "drawing/drawing_view.h"
#include "kit/inline_message.h"
#include "kit/qt_text.h"
#include "kit/style.h"
#include "preview/piece_table.h"
#include "preview/piece_table_model.h"
#include "preview/project_view.h"
#include "preview/stat_box.h"

namespace korvane {
namespace {

constexpr int TABLE_SPACE_ABOVE = 12;
constexpr std::size_t SPARE_BLOCKS = 16;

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
    for (StatBox* box : {m_stPieces, m_stFiles, m_stBars, m_stLen, m_stWaste, m_stNew})
        m_stats->addBox(box);
    m_stWaste->hide();
    m_stNew->hide();
    body()->addWidget(m_stats);

    m_previewMsg = new InlineMessage(QStringLiteral("previewMsg"), this);
    body()->addWidget(m_previewMsg);
    m_groupHint = new QLabel(
        QString::fromUtf8(GROUP_MODE_HINT.data(), static_cast<qsizetype>(GROUP_MODE_HINT.size())), this);
    m_groupHint->setObjectName(QStringLiteral("groupHint"));
    m_groupHint->setTextFormat(Qt::PlainText);
    m_groupHint->setWordWrap(true);
    m_groupHint->setContentsMargins(0, 6, 0, 0);
    m_groupHint->hide();
    body()->addWidget(m_groupHint);

    m_barsPreview = new QWidget(this);
    m_barsPreview->setObjectName(QStringLiteral("barsPreview"));
    auto* bars = new QVBoxLayout(m_barsPreview);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    body()->addWidget(m_barsPreview);
    m_barsPreview->installEventFilter(this);
    m_projectView = new ProjectView(this);
    m_projectView->hide();
    body()->addWidget(m_projectView);

    body()->addSpacing(TABLE_SPACE_ABOVE);
    m_model = new PieceTableModel(this);
    m_table = new PieceTable(m_model, this);
    body()->addWidget(m_table);
    m_model->setBars({}, Unit::Mm);
    m_table->refit();
    hide();
}

BarHeader* PreviewPanel::barHeader(int bar) const {
    return bar >= 0 && bar < m_barCount ? m_blocks[static_cast<std::size_t>(bar)].header : nullptr;
}

DrawingView* PreviewPanel::barView(int bar) const {
    return bar >= 0 && bar < m_barCount ? m_blocks[static_cast<std::size_t>(bar)].view : nullptr;
}

void PreviewPanel::showPlan(const Plan& plan, const std::vector<FileEntry>& files, Unit unit,
                            const std::string& okText) {
    m_projectView->hide();
    m_barsPreview->show();
    m_table->show();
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
    const QFont barFont = themeFont(13.5, false, 700);
    const QFont metaFont = themeFont(12, true);
    const QColor text = themeColor(theme::TEXT);
    const QColor muted = themeColor(theme::MUTED);
    auto* layout = static_cast<QVBoxLayout*>(m_barsPreview->layout());
    m_barCount = static_cast<int>(plan.bars.size());
    for (std::size_t i = 0; i < plan.bars.size(); ++i) {
        if (i == m_blocks.size()) {
            BarBlock block;
            block.header = new BarHeader(m_barsPreview);
            block.view = new DrawingView(m_barsPreview);
            block.view->setAccessibleName(QStringLiteral("Disposition des pièces sur la barre"));
            layout->addWidget(block.header);
            layout->addWidget(block.view);
            m_blocks.push_back(block);
        }
        const Bar& bar = plan.bars[i];
        const BarBlock& block = m_blocks[i];
        block.header->setItems({{QStringLiteral("Barre %1").arg(i + 1), barFont, text},
                                {qs(barMeta(bar, plan.stock, unit)), metaFont, muted}});
        const std::string key = "p" + std::to_string(i);
        block.view->setDrawing(barDrawing(barLayout(bar, plan.stock, key, m_baseWidth, unit)));
        block.header->show();
        block.view->show();
    }
    for (std::size_t i = plan.bars.size(); i < m_blocks.size(); ++i) {
        m_blocks[i].header->hide();
        m_blocks[i].view->hide();
        m_blocks[i].view->clear();
    }
    // A few spare blocks are kept for the next redraw; a list that shrank a lot lets go of
    // the rest.
    while (m_blocks.size() > plan.bars.size() + SPARE_BLOCKS) {
        delete m_blocks.back().header;
        delete m_blocks.back().view;
        m_blocks.pop_back();
    }

    m_model->setBars(plan.bars, unit);
    m_table->refit();
}

void PreviewPanel::setGroupHint(bool shown) {
    m_groupHint->setVisible(shown);
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_barsPreview && event->type() == QEvent::Resize && isVisible() && m_barCount > 0 &&
        drawingBaseWidth(m_barsPreview->width()) != m_baseWidth)
        emit barsWidthChanged();
    return Panel::eventFilter(watched, event);
}

} // namespace korvane
