/*
 * Builds the parameters panel's controls, lays them out in rows, turns their edits into the
 * panel's own change signals by kind of effect, and reads them back for the caller. The
 * constructor creates each control without a parent and lets labelled() or setParent() place it.
 * Signals are connected only after the starting texts are set. The stock choice decides which
 * extra widgets show, and it forces or restores the two distribution boxes through onStockChosen
 * and followAutoSplit. m_boxesBeforeList holds the user's boxes while the list of several lengths
 * is chosen. The getters return raw texts and choices, and the setters mark fields invalid and set
 * the buttons' state.
 */
#include "params/params_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "kit/check_box.h"
#include "kit/choice_box.h"
#include "kit/flow_layout.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/style.h"
#include "params/project_params.h"
#include "params/stock_list.h"

namespace korvane {
namespace {

// The fixed width of each labelled control except a ChoiceBox, which is given this width at
// construction.
constexpr int FIELD_WIDTH = 160;

// A control with its label above it, 5 px apart.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent) {
    // The box becomes the control's owner: the constructor creates its controls parentless, so the
    // reparenting below is what keeps them alive and on view.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* text = new QLabel(label, box);
    text->setProperty("role", QStringLiteral("fieldLabel"));
    // Plain text shows any markup characters in a label as typed.
    text->setTextFormat(Qt::PlainText);
    // The buddy lets the label's mnemonic move the focus to the control.
    text->setBuddy(control);
    control->setParent(box);
    // A choice sizes itself: at least the fields' width, and as wide as its longest option.
    if (!qobject_cast<ChoiceBox*>(control))
        control->setFixedWidth(FIELD_WIDTH);
    layout->addWidget(text);
    layout->addWidget(control);
    // A screen reader announces the control by the same text as its visible label.
    control->setAccessibleName(label);
    return box;
}

// Each option pairs a stored value with its shown text, for example {"6096", "20 pi (6096 mm)"}
// stores "6096". The value is what currentData() returns, so the getters never depend on the
// wording.
QComboBox* choice(const QString& id, std::initializer_list<std::pair<const char*, QString>> options,
                  QWidget* parent) {
    auto* box = new ChoiceBox(FIELD_WIDTH, parent);
    box->setObjectName(id);
    for (const auto& [value, text] : options)
        box->addItem(text, QString::fromUtf8(value));
    return box;
}

// Callers add widgets through row->layout(). topMargin is the gap to the row above: 0 for the
// first row, 14 or 8 for the others.
QWidget* flowRow(QWidget* parent, int topMargin) {
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, 12, 12);
    flow->setContentsMargins(0, topMargin, 0, 0);
    return row;
}

// With autoDefault off, the button never becomes the default button that Enter would press.
// useStateCursor needs the widget's parent already set, which passing parent to the constructor
// guarantees.
QPushButton* button(const QString& id, const QString& text, const char* kind, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    b->setProperty("kind", QLatin1String(kind));
    b->setAutoDefault(false);
    useStateCursor(b);
    return b;
}

} // namespace

ParamsPanel::ParamsPanel(QWidget* parent)
    : Panel(QStringLiteral("Paramètres"), parent) {
    setObjectName(QStringLiteral("paramsPanel"));

    m_kerf = new NumberField(0, 0.1, 1);
    m_kerf->setObjectName(QStringLiteral("kerf"));
    m_kerf->setText(QStringLiteral("12.7"));
    m_outname = new QLineEdit;
    m_outname->setObjectName(QStringLiteral("outname"));
    m_outname->setPlaceholderText(QStringLiteral("auto (NEST_...)"));
    // Bar names longer than 32 characters cannot be typed.
    m_outname->setMaxLength(32);
    // unit() passes the stored value, "mm" or "imp", to unitFromValue.
    m_unit = choice(QStringLiteral("unit"),
                    {{"mm", QStringLiteral("mm")}, {"imp", QStringLiteral("pieds-pouces")}}, nullptr);

    QWidget* row1 = flowRow(this, 0);
    row1->layout()->addWidget(labelled(QStringLiteral("Espacement / kerf entre pièces (mm)"), m_kerf, row1));
    row1->layout()->addWidget(labelled(QStringLiteral("Nom de la barre (optionnel)"), m_outname, row1));
    row1->layout()->addWidget(labelled(QStringLiteral("Unités d'affichage"), m_unit, row1));
    body()->addWidget(row1);

    // "0" means no length, "custom" shows the custom field, and "multi" shows the stock list. Any
    // other value is a length in mm that texts() passes on as stockChoice.
    m_stockSel = choice(QStringLiteral("stockSel"),
                        {{"0", QStringLiteral("Non définie")},
                         {"6096", QStringLiteral("20 pi (6096 mm)")},
                         {"9144", QStringLiteral("30 pi (9144 mm)")},
                         {"12192", QStringLiteral("40 pi (12 192 mm)")},
                         {"6000", QStringLiteral("6 m")},
                         {"12000", QStringLiteral("12 m")},
                         {"custom", QStringLiteral("Autre…")},
                         {"multi", QStringLiteral("Plusieurs longueurs…")}},
                        nullptr);
    m_stockCustom = new NumberField(1, 1, 0);
    m_stockCustom->setObjectName(QStringLiteral("stockCustom"));
    m_stockCustom->setText(QStringLiteral("6096"));
    m_autoSplit = new CheckBox(QStringLiteral("Répartir automatiquement sur plusieurs barres"));
    m_autoSplit->setObjectName(QStringLiteral("autoSplit"));
    // It starts disabled because the first choice is "0". onStockChosen enables it only for a real
    // single length.
    m_autoSplit->setEnabled(false);

    QWidget* row2 = flowRow(this, 14);
    row2->layout()->addWidget(labelled(QStringLiteral("Longueur de barre en stock"), m_stockSel, row2));
    m_stockCustomWrap = labelled(QStringLiteral("Longueur (mm)"), m_stockCustom, row2);
    m_stockCustomWrap->setObjectName(QStringLiteral("stockCustomWrap"));
    // Shown by onStockChosen only while "custom" is chosen.
    m_stockCustomWrap->hide();
    row2->layout()->addWidget(m_stockCustomWrap);
    auto* autoWrap = new QWidget(row2);
    auto* autoLayout = new QVBoxLayout(autoWrap);
    autoLayout->setContentsMargins(0, 0, 0, 8); // the label stands 8 px above the row's bottom edge
    m_autoSplit->setParent(autoWrap);
    autoLayout->addWidget(m_autoSplit);
    row2->layout()->addWidget(autoWrap);
    // Only an automatic distribution can be optimised: the box follows autoSplit.
    m_optimise = new CheckBox(QStringLiteral("Optimiser la répartition (moins de barres)"));
    m_optimise->setObjectName(QStringLiteral("optimise"));
    // Disabled until autoSplit is ticked, since followAutoSplit keeps it enabled only then.
    m_optimise->setEnabled(false);
    auto* optimiseWrap = new QWidget(row2);
    auto* optimiseLayout = new QVBoxLayout(optimiseWrap);
    optimiseLayout->setContentsMargins(0, 0, 0, 8);
    m_optimise->setParent(optimiseWrap);
    optimiseLayout->addWidget(m_optimise);
    row2->layout()->addWidget(optimiseWrap);
    body()->addWidget(row2);

    // The stock list takes a row of its own under the stock choice: its rows need the width.
    m_stockListWrap = new QWidget(this);
    m_stockListWrap->setObjectName(QStringLiteral("stockListWrap"));
    auto* listLayout = new QVBoxLayout(m_stockListWrap);
    listLayout->setContentsMargins(0, 10, 0, 0);
    m_stockList = new StockList(m_stockListWrap);
    listLayout->addWidget(m_stockList);
    // Shown only while "multi" is chosen.
    m_stockListWrap->hide();
    body()->addWidget(m_stockListWrap);

    m_tabEnable = new CheckBox(QStringLiteral("Micro-joint entre pièces (pont non coupé — expérimental)"));
    m_tabEnable->setObjectName(QStringLiteral("tabEnable"));
    QWidget* row3 = flowRow(this, 14);
    m_tabEnable->setParent(row3);
    row3->layout()->addWidget(m_tabEnable);
    body()->addWidget(row3);

    m_tabWidth = new NumberField(1, 0.5, 1);
    m_tabWidth->setObjectName(QStringLiteral("tabWidth"));
    m_tabWidth->setText(QStringLiteral("5"));
    m_tabParams = flowRow(this, 8);
    m_tabParams->setObjectName(QStringLiteral("tabParams"));
    m_tabParams->layout()->addWidget(
        labelled(QStringLiteral("Largeur du pont (mm)"), m_tabWidth, m_tabParams));
    // Shown only while the micro-joint box is ticked, as the toggled handler below sets.
    m_tabParams->hide();
    body()->addWidget(m_tabParams);

    m_project = new ProjectParams(this);
    body()->addWidget(m_project);
    // The length from which a leftover goes back to the rack; empty: none is kept. It shares the
    // job-wide row of the project's choices.
    m_minRemnant = new NumberField(0, 100, 0);
    m_minRemnant->setObjectName(QStringLiteral("minRemnant"));
    m_minRemnant->setText(QString());
    // The field goes into the project's own layout, so it sits in the same row as its choices.
    m_project->layout()->addWidget(
        labelled(QStringLiteral("Chute réutilisable à partir de (mm)"), m_minRemnant, m_project));

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 16, 0, 0);
    actions->setSpacing(10);
    m_btnMerge = button(QStringLiteral("btnMerge"), QStringLiteral("Fusionner"), "primary", this);
    // Both buttons start disabled. The owner turns them on through setMergeEnabled and
    // setDownload.
    m_btnMerge->setEnabled(false);
    m_btnDownload =
        button(QStringLiteral("btnDownload"), QStringLiteral("Enregistrer le .nc1"), "secondary", this);
    m_btnDownload->setEnabled(false);
    actions->addWidget(m_btnMerge);
    actions->addWidget(m_btnDownload);
    actions->addStretch(1);
    body()->addLayout(actions);

    m_status = new InlineMessage(QStringLiteral("status"), this);
    m_saveMsg = new InlineMessage(QStringLiteral("saveMsg"), this);
    body()->addWidget(m_status);
    body()->addWidget(m_saveMsg);

    // Edits that change the plan emit planParamChanged. Micro-joints and the bar name emit
    // resultParamChanged, and the remnant minimum emits remnantParamChanged, so the receiver can
    // redo only what that edit affects.
    connect(m_kerf, &NumberField::textChanged, this, &ParamsPanel::planParamChanged);
    connect(m_stockCustom, &NumberField::textChanged, this, &ParamsPanel::planParamChanged);
    // followAutoSplit updates the optimise box quietly first, so this one emission covers both
    // boxes.
    connect(m_autoSplit, &QCheckBox::toggled, this, [this](bool on) {
        followAutoSplit(on);
        emit planParamChanged();
    });
    connect(m_optimise, &QCheckBox::toggled, this, &ParamsPanel::planParamChanged);
    connect(m_stockSel, &QComboBox::currentIndexChanged, this, &ParamsPanel::onStockChosen);
    // List edits only matter while "multi" is chosen. Otherwise the list is hidden and stockRows()
    // ignores it.
    connect(m_stockList, &StockList::changed, this, [this] {
        if (multiStock())
            emit planParamChanged();
    });
    connect(m_stockList, &StockList::exportRequested, this, &ParamsPanel::stockExportRequested);
    connect(m_stockList, &StockList::importRequested, this, &ParamsPanel::stockImportRequested);
    connect(m_tabEnable, &QCheckBox::toggled, this, [this](bool on) {
        m_tabParams->setVisible(on);
        emit resultParamChanged();
    });
    connect(m_tabWidth, &NumberField::textChanged, this, &ParamsPanel::resultParamChanged);
    connect(m_minRemnant, &NumberField::textChanged, this, &ParamsPanel::remnantParamChanged);
    connect(m_outname, &QLineEdit::textChanged, this, &ParamsPanel::resultParamChanged);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &ParamsPanel::unitChanged);
    connect(m_project, &ProjectParams::groupModeChanged, this, &ParamsPanel::planParamChanged);
    connect(m_project, &ProjectParams::codePageChanged, this, &ParamsPanel::codePageChanged);
    connect(m_btnMerge, &QPushButton::clicked, this, &ParamsPanel::mergeRequested);
    connect(m_btnDownload, &QPushButton::clicked, this, &ParamsPanel::downloadRequested);
}

// The branches run in this order: save or restore, then visibility, then "0", then "multi".
// Leaving the list for "0" therefore restores the user's boxes first, and the "0" branch then
// clears autoSplit. Example: autoSplit on and optimise off, then "multi" forces both on, then "6
// m" brings back on and off.
void ParamsPanel::onStockChosen() {
    const QString choice = m_stockSel->currentData().toString();
    const bool multi = choice == QLatin1String("multi");
    // The saved value is kept only while none is stored, so a second pass through this branch
    // cannot overwrite the user's boxes with the forced ones.
    if (multi && !m_boxesBeforeList) {
        m_boxesBeforeList = Boxes{m_autoSplit->isChecked(), m_optimise->isChecked()};
    } else if (!multi && m_boxesBeforeList) {
        // Back to one length: the boxes are the user's own again, as they were before the list.
        const QSignalBlocker autoBlocker(m_autoSplit);
        const QSignalBlocker optimiseBlocker(m_optimise);
        m_autoSplit->setChecked(m_boxesBeforeList->autoSplit);
        // Optimise comes back only together with autoSplit, which keeps the rule that optimise
        // needs autoSplit.
        m_optimise->setChecked(m_boxesBeforeList->autoSplit && m_boxesBeforeList->optimise);
        m_boxesBeforeList.reset();
    }
    m_stockCustomWrap->setVisible(choice == QLatin1String("custom"));
    m_stockListWrap->setVisible(multi);
    const bool none = choice == QLatin1String("0");
    if (none) {
        // Without a stock length there is nothing to distribute over; the box is cleared
        // quietly, the one recomputation below covers it.
        const QSignalBlocker blocker(m_autoSplit);
        m_autoSplit->setChecked(false);
        followAutoSplit(false);
    }
    if (multi) {
        // Choosing among several lengths is the optimiser's work: both boxes are on and stay on.
        const QSignalBlocker autoBlocker(m_autoSplit);
        const QSignalBlocker optimiseBlocker(m_optimise);
        m_autoSplit->setChecked(true);
        m_optimise->setChecked(true);
        // Optimise is disabled so it stays on. autoSplit is disabled by the line that sets its
        // enabled state below.
        m_optimise->setEnabled(false);
    } else {
        // Applies the enabled rule to the restored or unchanged autoSplit state.
        followAutoSplit(m_autoSplit->isChecked());
    }
    m_autoSplit->setEnabled(!none && !multi);
    emit planParamChanged();
}

bool ParamsPanel::multiStock() const {
    return m_stockSel->currentData().toString() == QLatin1String("multi");
}

// Returns nullopt unless "multi" is chosen, so callers fall back to the single-length texts.
std::optional<StockRows> ParamsPanel::stockRows() const {
    if (!multiStock())
        return std::nullopt;
    // Reads the list's current rows and profiles into a StockRows.
    return readStockRows(m_stockList->rows(), m_stockList->profiles());
}

void ParamsPanel::setStockRowsInvalid(const std::vector<int>& rows) {
    // The row numbers are passed to the list as given, for it to mark.
    m_stockList->markInvalid(rows);
}

// The optimise box is enabled exactly while autoSplit is ticked, and cleared quietly with it:
// the caller's one recomputation covers both boxes.
void ParamsPanel::followAutoSplit(bool on) {
    if (!on) {
        // The blocker keeps optimise's own signal from emitting planParamChanged a second time.
        const QSignalBlocker blocker(m_optimise);
        m_optimise->setChecked(false);
    }
    m_optimise->setEnabled(on);
}

ParamTexts ParamsPanel::texts() const {
    ParamTexts t;
    // The texts are not checked here: params() parses them through paramsFromTexts, and
    // setKerfInvalid reports a bad kerf back.
    t.kerf = m_kerf->numberText().toStdString();
    // The stored value, not the shown text, for example "6096", "custom" or "multi".
    t.stockChoice = m_stockSel->currentData().toString().toStdString();
    t.stockCustom = m_stockCustom->numberText().toStdString();
    t.autoSplit = m_autoSplit->isChecked();
    t.optimise = m_optimise->isChecked();
    t.tabEnabled = m_tabEnable->isChecked();
    t.tabWidth = m_tabWidth->numberText().toStdString();
    t.minRemnant = m_minRemnant->numberText().toStdString();
    return t;
}

bool ParamsPanel::groupByProfile() const {
    return m_project->groupByProfile();
}

CodePageChoice ParamsPanel::codePage() const {
    return m_project->codePage();
}

Unit ParamsPanel::unit() const {
    // Maps the stored "mm" or "imp" value to a Unit.
    return unitFromValue(m_unit->currentData().toString().toStdString());
}

QString ParamsPanel::barNameText() const {
    return m_outname->text();
}

void ParamsPanel::setKerfInvalid(bool invalid) {
    // setStyleFlag repolishes only when the flag actually changes, so calling this on every edit
    // does not restyle each time.
    setStyleFlag(m_kerf, "invalid", invalid);
}

void ParamsPanel::setMergeEnabled(bool enabled) {
    m_btnMerge->setEnabled(enabled);
}

void ParamsPanel::setDownload(bool enabled, const QString& label) {
    m_btnDownload->setEnabled(enabled);
    // The caller changes the button's text together with its enabled state.
    m_btnDownload->setText(label);
}

} // namespace korvane
