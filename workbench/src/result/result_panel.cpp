#include "result/result_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QMetaMethod>

#include <memory>
#include <string>

#include <core/text/text.h>
#include <report/check_svg.h>
#include <report/preview_stats.h>
#include <report/result_texts.h>
#include <report/theme.h>
#include "drawing/bar_header.h"
#include "drawing/drawing_view.h"
#include "kit/flow_layout.h"
#include "kit/inline_message.h"
#include "kit/painted_text.h"
#include "kit/qt_text.h"
#include "kit/row_button.h"
#include "kit/style.h"

namespace korvane {
namespace {

constexpr double SUMMARY_SIZE = 12.5;
constexpr double SUMMARY_LINE_HEIGHT = 1.6;
constexpr std::size_t SPARE_BLOCKS = 4;

} // namespace

ResultPanel::ResultPanel(QWidget* parent)
    : Panel(QStringLiteral("Résultat et vérification"), parent) {
    setObjectName(QStringLiteral("summaryPanel"));

    auto* actionRow = new QWidget(this);
    auto* actions = new FlowLayout(actionRow, 10, 10);
    m_btnCsv = new QPushButton(QStringLiteral("Exporter le rapport (CSV)"), actionRow);
    m_btnCsv->setObjectName(QStringLiteral("btnCsv"));
    m_btnPrint = new QPushButton(QStringLiteral("Imprimer / PDF"), actionRow);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    for (QPushButton* b : {m_btnCsv, m_btnPrint}) {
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
    m_zoom = new QComboBox(zoomBox);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    for (const char* z : {"1", "2", "4", "8"})
        m_zoom->addItem(QString::fromLatin1(z) + QStringLiteral("×"), QString::fromLatin1(z));
    m_zoom->setFixedWidth(80);
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    zoomLabel->setBuddy(m_zoom);
    zoomLayout->addWidget(zoomLabel);
    zoomLayout->addWidget(m_zoom);
    actions->addWidgetPushedRight(zoomBox);
    body()->addWidget(actionRow);

    auto* hint =
        new QLabel(QStringLiteral("Le dessin ci-dessous est relu depuis le .nc1 généré : contours (AK/IK) "
                                  "et trous (BO), par face."),
                   this);
    hint->setProperty("role", QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    hint->setContentsMargins(0, 10, 0, 0);
    body()->addWidget(hint);

    m_resultBars = new QWidget(this);
    m_resultBars->setObjectName(QStringLiteral("resultBars"));
    auto* bars = new QVBoxLayout(m_resultBars);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    body()->addWidget(m_resultBars);
    m_resultBars->installEventFilter(this);

    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ResultPanel::zoomChanged);
    connect(m_btnCsv, &QPushButton::clicked, this, &ResultPanel::csvRequested);
    connect(m_btnPrint, &QPushButton::clicked, this, &ResultPanel::printRequested);
    hide();
}

ResultPanel::BarBlock ResultPanel::makeBlock(int index) {
    BarBlock b;
    b.box = new QWidget(m_resultBars);
    auto* layout = new QVBoxLayout(b.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    b.header = new BarHeader(b.box);
    b.save = new RowButton(RowButton::Kind::Small, QStringLiteral("Enregistrer"), b.header);
    b.save->setObjectName(QStringLiteral("saveBar"));
    b.header->setTrailingWidget(b.save);
    connect(b.save, &RowButton::clicked, this, [this, index] { emit saveBarRequested(index); });
    layout->addWidget(b.header);

    // Monospaced, line breaks and runs of spaces kept, long lines wrapped; 8 px above it
    // (the header's 6 px below are part of them).
    b.summary = new PaintedText(themeFont(SUMMARY_SIZE, true), themeColor(theme::TEXT),
                                PaintedText::Wrap::PreWrap, b.box);
    b.summary->setLineHeight(SUMMARY_SIZE * SUMMARY_LINE_HEIGHT);
    b.summary->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(b.summary);

    b.verification = new InlineMessage(QStringLiteral("barCheck"), b.box);
    layout->addWidget(b.verification);

    auto* title =
        new PaintedText(themeFont(13, false, 600), themeColor(theme::MUTED), PaintedText::Wrap::None, b.box);
    title->setText(QStringLiteral("Vérification visuelle"));
    title->setContentsMargins(0, 18, 0, 6);
    layout->addWidget(title);

    b.view = new DrawingView(b.box);
    b.view->setAccessibleName(QStringLiteral("Vérification du fichier fusionné"));
    layout->addWidget(b.view);
    static_cast<QVBoxLayout*>(m_resultBars->layout())->addWidget(b.box);
    return b;
}

const ResultPanel::BarBlock* ResultPanel::block(int bar) const {
    return bar >= 0 && bar < m_barCount ? &m_blocks[static_cast<std::size_t>(bar)] : nullptr;
}

BarHeader* ResultPanel::barHeader(int bar) const {
    return block(bar) ? block(bar)->header : nullptr;
}
RowButton* ResultPanel::saveButton(int bar) const {
    return block(bar) ? block(bar)->save : nullptr;
}
PaintedText* ResultPanel::summary(int bar) const {
    return block(bar) ? block(bar)->summary : nullptr;
}
InlineMessage* ResultPanel::verification(int bar) const {
    return block(bar) ? block(bar)->verification : nullptr;
}
DrawingView* ResultPanel::faceView(int bar) const {
    return block(bar) ? block(bar)->view : nullptr;
}

void ResultPanel::showResult(const MergeResult& result, Unit unit) {
    const double z = zoom();
    m_baseWidth = drawingBaseWidth(bodyInnerWidth());
    const QFont nameFont = themeFont(13.5, false, 700);
    const QFont metaFont = themeFont(12, true);
    const QColor text = themeColor(theme::TEXT);
    const QColor muted = themeColor(theme::MUTED);
    // Saving a single bar needs someone to do it; until then the buttons stay disabled.
    const bool canSave = isSignalConnected(QMetaMethod::fromSignal(&ResultPanel::saveBarRequested));
    m_barCount = static_cast<int>(result.bars.size());
    for (std::size_t i = 0; i < result.bars.size(); ++i) {
        if (i == m_blocks.size())
            m_blocks.push_back(makeBlock(static_cast<int>(i)));
        const MergedBar& bar = result.bars[i];
        const BarBlock& b = m_blocks[i];
        b.header->setItems(
            {{qs(bar.fileName), nameFont, text}, {qs(barMeta(bar, result.stock, unit)), metaFont, muted}});
        b.save->setEnabled(canSave);
        b.save->setAccessibleName(QStringLiteral("Enregistrer ") + qs(bar.fileName));
        b.summary->setText(qs(barSummary(bar, result.kerf, unit)));
        // The texts recorded by the merge run, in the unit it ran in.
        const std::vector<std::string> lines = verificationLines(bar.check);
        if (bar.check.warns.empty()) {
            b.verification->show(InlineMessage::Look::Ok, qs(lines.front()), {});
        } else {
            QStringList items;
            for (const std::string& w : bar.check.warns)
                items.append(qs(w));
            b.verification->show(InlineMessage::Look::Warning, qs(lines.front()), items);
        }
        CheckLayout layout = checkLayout(bar, m_baseWidth, z);
        if (layout.empty())
            b.view->setParagraph(qs(std::string(NO_DRAWING_TEXT)));
        else
            b.view->setDrawing(checkDrawing(std::move(layout)));
        b.box->show();
    }
    for (std::size_t i = result.bars.size(); i < m_blocks.size(); ++i) {
        m_blocks[i].box->hide();
        m_blocks[i].view->clear();
    }
    while (m_blocks.size() > result.bars.size() + SPARE_BLOCKS) {
        delete m_blocks.back().box;
        m_blocks.pop_back();
    }
}

double ResultPanel::zoom() const {
    const double z = parseDecimal(m_zoom->currentData().toString().toStdString());
    return (z == z && z != 0) ? z : 1.0;
}

bool ResultPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_resultBars && event->type() == QEvent::Resize && isVisible() && m_barCount > 0 &&
        drawingBaseWidth(m_resultBars->width()) != m_baseWidth)
        emit barsWidthChanged();
    return Panel::eventFilter(watched, event);
}

} // namespace korvane
