/*
 * Builds the result panel, hidden at first. It holds a wrapping row with the CSV and print buttons
 * and a zoom choice pushed to the right, then a hint line, then an empty area for the bars. Button
 * clicks and zoom changes go out as the panel's own signals, and zoom() turns the current choice
 * back into a number.
 */
#include "workbench/result_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/text.h"
#include "workbench/flow_layout.h"
#include "workbench/style.h"

namespace korvane {

ResultPanel::ResultPanel(QWidget* parent) : Panel(QStringLiteral("Résultat et vérification"), parent)
{
    setObjectName(QStringLiteral("summaryPanel"));

    auto* actionRow = new QWidget(this);
    auto* actions = new FlowLayout(actionRow, 10, 10);
    m_btnCsv = new QPushButton(QStringLiteral("Exporter le rapport (CSV)"), actionRow);
    m_btnCsv->setObjectName(QStringLiteral("btnCsv"));
    m_btnPrint = new QPushButton(QStringLiteral("Imprimer / PDF"), actionRow);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Both report buttons share the secondary style and the state cursor; setAutoDefault(false)
    // keeps either from becoming the default button when it takes focus.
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
    // Each item shows its factor with a multiplication sign and keeps the bare digits as its data,
    // which zoom() parses: the item "4×" carries "4".
    for (const char* z : {"1", "2", "4", "8"})
        m_zoom->addItem(QString::fromLatin1(z) + QStringLiteral("×"), QString::fromLatin1(z));
    m_zoom->setFixedWidth(80);
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    zoomLabel->setBuddy(m_zoom);
    zoomLayout->addWidget(zoomLabel);
    zoomLayout->addWidget(m_zoom);
    actions->addWidgetPushedRight(zoomBox);
    body()->addWidget(actionRow);

    auto* hint = new QLabel(QStringLiteral("Le dessin ci-dessous est relu depuis le .nc1 généré : contours (AK/IK) "
                                           "et trous (BO), par face."),
                            this);
    hint->setProperty("role", QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    hint->setContentsMargins(0, 10, 0, 0);
    body()->addWidget(hint);

    m_resultBars = new QWidget(this);
    m_resultBars->setObjectName(QStringLiteral("resultBars"));
    body()->addWidget(m_resultBars);

    // These are passed on as signals, so the owner of the panel decides what a zoom change or a
    // report click does.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ResultPanel::zoomChanged);
    connect(m_btnCsv, &QPushButton::clicked, this, &ResultPanel::csvRequested);
    connect(m_btnPrint, &QPushButton::clicked, this, &ResultPanel::printRequested);
    hide();
}

void ResultPanel::showResult(const MergeResult& result, Unit unit)
{
    (void)result;
    (void)unit;
}

double ResultPanel::zoom() const
{
    const double z = parseDecimal(m_zoom->currentData().toString().toStdString());
    // z == z is false only for NaN, so a choice that does not parse, or that parses to 0, falls
    // back to zoom 1.
    return (z == z && z != 0) ? z : 1.0;
}

} // namespace korvane
