/*
 * Builds the result panel and routes each result into it: a one-profile MergeResult goes to the
 * ResultBars column with its leftovers list, a project's result to the ProjectResultView, and each
 * of the two clears and hides the other before showing. The report buttons and the zoom choice
 * only emit the panel's signals; the panel itself writes nothing. The per-bar accessors forward to
 * ResultBars, so they return null for bars out of view. An event filter on the bars column watches
 * its width, so a changed drawing width is reported even when the window keeps its size.
 */
#include "result/result_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <QMetaMethod>

#include <memory>

#include <core/text/text.h>
#include <report/project_result.h>
#include <report/theme.h>
#include "drawing/drawing_view.h"
#include "kit/choice_box.h"
#include "kit/flow_layout.h"
#include "kit/inline_message.h"
#include "kit/qt_text.h"
#include "kit/style.h"
#include "result/project_result_view.h"
#include "result/result_bars.h"

namespace korvane {

ResultPanel::ResultPanel(QWidget* parent)
    : Panel(QStringLiteral("Résultat et vérification"), parent) {
    setObjectName(QStringLiteral("summaryPanel"));

    auto* actionRow = new QWidget(this);
    auto* actions = new FlowLayout(actionRow, 10, 10);
    m_btnCsv = new QPushButton(QStringLiteral("Exporter le rapport (CSV)"), actionRow);
    m_btnCsv->setObjectName(QStringLiteral("btnCsv"));
    m_btnPrint = new QPushButton(QStringLiteral("Imprimer / PDF"), actionRow);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    m_btnPurchase = new QPushButton(QStringLiteral("Exporter la liste d'achat…"), actionRow);
    m_btnPurchase->setObjectName(QStringLiteral("btnPurchase"));
    m_btnRemnants = new QPushButton(QStringLiteral("Exporter les chutes…"), actionRow);
    m_btnRemnants->setObjectName(QStringLiteral("btnRemnants"));
    // setAutoDefault(false) keeps each report button from becoming a default button that the Enter
    // key would press.
    for (QPushButton* b : {m_btnCsv, m_btnPrint, m_btnPurchase, m_btnRemnants}) {
        b->setProperty("kind", QStringLiteral("secondary"));
        b->setAutoDefault(false);
        useStateCursor(b);
        actions->addWidget(b);
    }
    auto* zoomBox = new QWidget(actionRow);
    auto* zoomLayout = new QHBoxLayout(zoomBox);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(8);
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom"), zoomBox);
    zoomLabel->setProperty("role", QStringLiteral("zoomLabel"));
    m_zoom = new ChoiceBox(80, zoomBox);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    // The item data holds the bare factor text that zoom() parses; only the visible text carries
    // the × sign.
    for (const char* z : {"1", "2", "4", "8"})
        m_zoom->addItem(QString::fromLatin1(z) + QStringLiteral("×"), QString::fromLatin1(z));
    m_zoom->setFixedWidth(80);
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    zoomLabel->setBuddy(m_zoom);
    zoomLayout->addWidget(zoomLabel);
    zoomLayout->addWidget(m_zoom);
    actions->addWidgetPushedRight(zoomBox);
    body()->addWidget(actionRow);
    // The exports' outcome, on its own line under their buttons.
    m_exportMsg = new InlineMessage(QStringLiteral("exportMsg"), this);
    body()->addWidget(m_exportMsg);

    auto* hint =
        new QLabel(QStringLiteral("Le dessin ci-dessous est relu depuis le .nc1 généré : contours (AK/IK) "
                                  "et trous (BO), par face."),
                   this);
    hint->setProperty("role", QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    hint->setContentsMargins(0, 10, 0, 0);
    body()->addWidget(hint);

    m_remnants = new QLabel(this);
    m_remnants->setObjectName(QStringLiteral("resultRemnants"));
    m_remnants->setTextFormat(Qt::PlainText);
    m_remnants->setWordWrap(true);
    m_remnants->setProperty("role", QStringLiteral("hint"));
    m_remnants->setContentsMargins(0, 10, 0, 0);
    m_remnants->hide();
    body()->addWidget(m_remnants);

    m_resultBars = new ResultBars(this);
    body()->addWidget(m_resultBars);
    m_projectView = new ProjectResultView(this);
    m_projectView->hide();
    body()->addWidget(m_projectView);
    // Saves from a project's group and from a one-profile bar leave through two different signals,
    // so a handler can tell which result the index belongs to.
    connect(m_projectView, &ProjectResultView::saveBarRequested, this, &ResultPanel::groupBarSaveRequested);
    connect(m_resultBars, &ResultBars::saveBarRequested, this, &ResultPanel::saveBarRequested);
    // The filter lets eventFilter below see every resize of the bars column.
    m_resultBars->installEventFilter(this);

    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ResultPanel::zoomChanged);
    connect(m_btnCsv, &QPushButton::clicked, this, &ResultPanel::csvRequested);
    connect(m_btnPrint, &QPushButton::clicked, this, &ResultPanel::printRequested);
    connect(m_btnPurchase, &QPushButton::clicked, this, &ResultPanel::purchaseRequested);
    connect(m_btnRemnants, &QPushButton::clicked, this, &ResultPanel::remnantsRequested);
    // Shown only while a minimum length for reusable leftovers is set.
    m_btnRemnants->hide();
    // The panel starts hidden and stays so until shown from outside.
    hide();
}

int ResultPanel::barCount() const {
    return m_resultBars->barCount();
}
BarHeader* ResultPanel::barHeader(int bar) const {
    return m_resultBars->barHeader(bar);
}
RowButton* ResultPanel::saveButton(int bar) const {
    return m_resultBars->saveButton(bar);
}
PaintedText* ResultPanel::summary(int bar) const {
    return m_resultBars->summary(bar);
}
InlineMessage* ResultPanel::verification(int bar) const {
    return m_resultBars->verification(bar);
}
DrawingView* ResultPanel::faceView(int bar) const {
    return m_resultBars->faceView(bar);
}

void ResultPanel::showResult(const MergeResult& result, Unit unit, double minRemnant) {
    m_projectView->clear();
    m_projectView->hide();
    // The leftovers export button appears only for a positive minimum length; the default 0 hides
    // it.
    m_btnRemnants->setVisible(minRemnant > 0);
    const RemnantLines remnants = remnantLines(result, minRemnant, unit);
    QStringList lines{qs(remnants.title)};
    for (const std::string& line : remnants.lines)
        lines.append(qs(line));
    m_remnants->setText(lines.join(QLatin1Char('\n')));
    // The label shows only when remnantLines gave a title; otherwise any lines it holds stay
    // hidden.
    m_remnants->setVisible(!remnants.title.empty());
    m_resultBars->show();
    // For example, an inner width of 900 gives 898, 250 gives the floor of 300, and 0 gives 720.
    // The value is kept so that eventFilter can tell when the column's width no longer matches it.
    m_baseWidth = drawingBaseWidth(bodyInnerWidth());
    // Saving a single bar needs someone to do it; until then the buttons stay disabled.
    const bool canSave = isSignalConnected(QMetaMethod::fromSignal(&ResultPanel::saveBarRequested));
    // make_shared copies the result, so the bars keep their own copy after the caller's object is
    // gone.
    m_resultBars->setResult(std::make_shared<const MergeResult>(result), unit, m_baseWidth, zoom(), canSave);
}

void ResultPanel::showProject(std::shared_ptr<const ProjectResult> result, Unit unit, double minRemnant) {
    // Clearing the bars releases their drawings while the project view is in use.
    m_resultBars->clear();
    m_resultBars->hide();
    m_remnants->hide();
    m_btnRemnants->setVisible(minRemnant > 0);
    m_baseWidth = drawingBaseWidth(bodyInnerWidth());
    m_projectView->show();
    m_projectView->showProject(std::move(result), unit, m_baseWidth, zoom(), minRemnant);
}

void ResultPanel::clearResult() {
    m_resultBars->clear();
    m_projectView->clear();
    m_exportMsg->clear();
}

double ResultPanel::zoom() const {
    // z == z is false only for NaN. Together with the check for 0, it sends both cases to 1, while
    // "4" gives 4.0.
    const double z = parseDecimal(m_zoom->currentData().toString().toStdString());
    return (z == z && z != 0) ? z : 1.0;
}

bool ResultPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only a resize of the visible, non-empty bars column whose drawing width would differ from
    // the one last laid out emits barsWidthChanged. For example, with a base width of 898, a
    // column that narrows to 886 gives 884 and emits the signal.
    if (watched == m_resultBars && event->type() == QEvent::Resize && isVisible() &&
        m_resultBars->barCount() > 0 && drawingBaseWidth(m_resultBars->width()) != m_baseWidth)
        emit barsWidthChanged();
    // The event is never swallowed here; it always goes on to Panel's filter.
    return Panel::eventFilter(watched, event);
}

} // namespace korvane
