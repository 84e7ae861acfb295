/*
 * Edits a list of stock lengths as rows of widgets, kept in m_rows in display order: each row has
 * a length, a quantity, a profile, a remnant box and a remove button. Every edit, addition,
 * removal or load ends in one changed() signal. rows() and profiles() read the widgets back in
 * that same order, so index i of each vector is row i. The list never has fewer than one row: the
 * constructor, setRows and followRowCount together keep one and disable removal while it is alone.
 * markInvalid takes the 1-based row numbers the stock reader rejects and flags either the length
 * or the quantity field.
 */
#include "params/stock_list.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "kit/check_box.h"
#include "kit/flow_layout.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/row_button.h"
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int LENGTH_WIDTH = 110;
constexpr int QUANTITY_WIDTH = 110;
constexpr int PROFILE_WIDTH = 110;

// Not auto-default, so that inside a dialog pressing Enter in a row's field does not trigger one
// of these buttons.
QPushButton* smallButton(const QString& id, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    b->setProperty("kind", QLatin1String("secondary"));
    b->setAutoDefault(false);
    useStateCursor(b);
    return b;
}

// An empty quantity means as many as needed of new steel; a remnant's count must be given.
QString quantityPlaceholder(bool remnant) {
    return remnant ? QStringLiteral("à indiquer") : QStringLiteral("illimitée");
}

// A width of zero or less leaves the label at its natural width; the column headings pass the
// field widths so that each sits over its field.
QLabel* columnLabel(const QString& text, int width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    label->setTextFormat(Qt::PlainText);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

} // namespace

StockList::StockList(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("stockList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // The 8 px spacing and the column widths match the row's FlowLayout and fixed field widths in
    // addRow, so each heading stays aligned with its column.
    head->addWidget(columnLabel(QStringLiteral("Longueur (mm)"), LENGTH_WIDTH, this));
    head->addWidget(columnLabel(QStringLiteral("Quantité"), QUANTITY_WIDTH, this));
    head->addWidget(columnLabel(QStringLiteral("Profilé"), PROFILE_WIDTH, this));
    // The remnant box carries its own label.
    head->addStretch(1);
    layout->addLayout(head);

    // Rows get their own layout, so rows added later land above the action buttons instead of
    // below them.
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setSpacing(6);
    layout->addLayout(m_rowLayout);

    // The buttons wrap onto further lines in a narrow window.
    auto* actionRow = new QWidget(this);
    auto* actions = new FlowLayout(actionRow, 8, 8);
    auto* add = smallButton(QStringLiteral("stockAdd"), QStringLiteral("Ajouter une longueur"), actionRow);
    auto* exportList =
        smallButton(QStringLiteral("stockExport"), QStringLiteral("Exporter la liste…"), actionRow);
    auto* importList =
        smallButton(QStringLiteral("stockImport"), QStringLiteral("Importer une liste…"), actionRow);
    actions->addWidget(add);
    actions->addWidget(exportList);
    actions->addWidget(importList);
    layout->addWidget(actionRow);
    // What became of a save or a load of the list, right under its buttons.
    m_message = new InlineMessage(QStringLiteral("stockMsg"), this);
    layout->addWidget(m_message);

    connect(add, &QPushButton::clicked, this, [this] {
        // A new row starts empty: the length is the user's to type, and the row is marked
        // until then.
        addRow({std::string(), {}, false});
        // back() is the row that addRow has just pushed.
        m_rows.back().length->setFocus();
        emit changed();
    });
    connect(exportList, &QPushButton::clicked, this, &StockList::exportRequested);
    connect(importList, &QPushButton::clicked, this, &StockList::importRequested);

    // The list starts with one empty row, the minimum it keeps.
    addRow(StockRowTexts{});
}

void StockList::addRow(const StockRowTexts& texts, const std::string& profile) {
    Row row;
    row.box = new QWidget(this);
    row.box->setObjectName(QStringLiteral("stockRow"));
    // The remnant box and the remove button wrap together under the fields in a narrow window.
    auto* line = new FlowLayout(row.box, 8, 6);
    auto* tail = new QWidget(row.box);
    auto* tailLayout = new QHBoxLayout(tail);
    tailLayout->setContentsMargins(0, 0, 0, 8); // the box's label 8 px above the fields' bottom edge
    tailLayout->setSpacing(8);
    row.length = new NumberField(1, 1, 0, row.box);
    row.length->setObjectName(QStringLiteral("stockLength"));
    row.length->setAccessibleName(QStringLiteral("Longueur (mm)"));
    row.length->setFixedWidth(LENGTH_WIDTH);
    row.length->setText(QString::fromStdString(texts.length));
    row.quantity = new QLineEdit(row.box);
    row.quantity->setObjectName(QStringLiteral("stockQty"));
    row.quantity->setAccessibleName(QStringLiteral("Quantité"));
    // The placeholder follows the remnant state at creation; the toggled handler below keeps it in
    // step afterwards.
    row.quantity->setPlaceholderText(quantityPlaceholder(texts.remnant));
    row.quantity->setFixedWidth(QUANTITY_WIDTH);
    row.quantity->setText(QString::fromStdString(texts.quantity));
    row.profile = new QLineEdit(row.box);
    row.profile->setObjectName(QStringLiteral("stockProfile"));
    row.profile->setAccessibleName(QStringLiteral("Profilé"));
    row.profile->setPlaceholderText(QStringLiteral("tous"));
    row.profile->setFixedWidth(PROFILE_WIDTH);
    row.profile->setText(QString::fromStdString(profile));
    // A remnant of the rack, not the waste ("chute") of a bar.
    row.remnant = new CheckBox(QStringLiteral("Reste de barre"), tail);
    row.remnant->setObjectName(QStringLiteral("stockRemnant"));
    row.remnant->setChecked(texts.remnant);
    row.remove = new RowButton(RowButton::Kind::Remove, QStringLiteral("✕"), tail);
    row.remove->setObjectName(QStringLiteral("stockRemove"));
    row.remove->setAccessibleName(QStringLiteral("Retirer la longueur"));
    line->addWidget(row.length);
    line->addWidget(row.quantity);
    line->addWidget(row.profile);
    tailLayout->addWidget(row.remnant, 0, Qt::AlignVCenter);
    tailLayout->addWidget(row.remove, 0, Qt::AlignVCenter);
    line->addWidget(tail);
    m_rowLayout->addWidget(row.box);

    connect(row.length, &NumberField::textChanged, this, &StockList::changed);
    connect(row.quantity, &QLineEdit::textChanged, this, &StockList::changed);
    connect(row.profile, &QLineEdit::textChanged, this, &StockList::changed);
    // The pointer is copied out because `row` is a local that goes away once addRow returns.
    QLineEdit* quantity = row.quantity;
    connect(row.remnant, &QCheckBox::toggled, this, [this, quantity](bool remnant) {
        quantity->setPlaceholderText(quantityPlaceholder(remnant));
        emit changed();
    });
    // The handler captures the row's box, not its index, because indices shift when earlier rows
    // are removed.
    QWidget* box = row.box;
    connect(row.remove, &QAbstractButton::clicked, this, [this, box] {
        removeRow(box);
        emit changed();
    });
    // followRowCount runs after the push, so a second row re-enables the remove button of the
    // first.
    m_rows.push_back(row);
    followRowCount();
}

// Finds the row by its box with a linear search; a box not in the list changes nothing except the
// refresh of the remove buttons.
void StockList::removeRow(QWidget* box) {
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it->box == box) {
            m_rows.erase(it);
            // Deleted later: the click that asked for it is still being handled by its button.
            box->hide();
            box->deleteLater();
            break;
        }
    }
    followRowCount();
}

// The last row stays: a list without any length would leave nothing to plan on.
void StockList::followRowCount() {
    // With two rows every remove button is enabled; removing one leaves a single row, whose button
    // is disabled.
    for (const Row& row : m_rows)
        row.remove->setEnabled(m_rows.size() > 1);
}

std::vector<StockRowTexts> StockList::rows() const {
    std::vector<StockRowTexts> out;
    out.reserve(m_rows.size());
    for (const Row& row : m_rows)
        out.push_back({row.length->numberText().toStdString(), row.quantity->text().trimmed().toStdString(),
                       row.remnant->isChecked()});
    return out;
}

std::vector<std::string> StockList::profiles() const {
    std::vector<std::string> out;
    out.reserve(m_rows.size());
    for (const Row& row : m_rows)
        out.push_back(row.profile->text().trimmed().toStdString());
    return out;
}

void StockList::setRows(const std::vector<StockRowTexts>& rows, const std::vector<std::string>& profiles) {
    {
        // Each new row's fields forward their textChanged to changed(), a signal of this object,
        // which the blocker holds back; so the rebuild sends exactly one changed(), after the
        // block.
        const QSignalBlocker blocker(this);
        for (const Row& row : m_rows) {
            // Hidden at once, because deleteLater removes the old rows only when control returns
            // to the event loop.
            row.box->hide();
            row.box->deleteLater();
        }
        m_rows.clear();
        for (std::size_t i = 0; i < rows.size(); ++i)
            addRow(rows[i], i < profiles.size() ? profiles[i] : std::string());
        // An empty import still leaves one empty row.
        if (m_rows.empty())
            addRow(StockRowTexts{});
    }
    emit changed();
}

// Walks invalidRows with a single cursor, so the numbers must be ascending. For example, with {2}
// and three rows, only i = 1 matches (1 + 1 = 2), and the cursor moves past it.
void StockList::markInvalid(const std::vector<int>& invalidRows) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool invalid = next < invalidRows.size() && invalidRows[next] == static_cast<int>(i) + 1;
        if (invalid)
            ++next;
        const Row& row = m_rows[i];
        bool lengthBad = false;
        bool quantityBad = false;
        if (invalid) {
            // Which field is at fault: the length alone, read as a row without quantity.
            const StockRowTexts texts{row.length->numberText().toStdString(), {}, false};
            lengthBad = !readStockRows({texts}).invalidRows.empty();
            quantityBad = !lengthBad;
        }
        // Every row is rewritten, so a row no longer listed loses its flags.
        setStyleFlag(row.length, "invalid", lengthBad);
        setStyleFlag(row.quantity, "invalid", quantityBad);
    }
}

// Each accessor returns nullptr for a row index outside 0 to rowCount() - 1.
NumberField* StockList::lengthField(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].length : nullptr;
}
QLineEdit* StockList::quantityField(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].quantity : nullptr;
}
QLineEdit* StockList::profileField(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].profile : nullptr;
}
QCheckBox* StockList::remnantBox(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].remnant : nullptr;
}
RowButton* StockList::removeButton(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].remove : nullptr;
}

} // namespace korvane
