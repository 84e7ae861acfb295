#include "params/stock_list.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "kit/check_box.h"
#include "kit/number_field.h"
#include "kit/row_button.h"
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int LENGTH_WIDTH = 110;
constexpr int QUANTITY_WIDTH = 110;

QPushButton* smallButton(const QString& id, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    b->setProperty("kind", QLatin1String("secondary"));
    b->setAutoDefault(false);
    useStateCursor(b);
    return b;
}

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
    head->addWidget(columnLabel(QStringLiteral("Longueur (mm)"), LENGTH_WIDTH, this));
    head->addWidget(columnLabel(QStringLiteral("Quantité"), QUANTITY_WIDTH, this));
    // The remnant box carries its own label.
    head->addStretch(1);
    layout->addLayout(head);

    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setSpacing(6);
    layout->addLayout(m_rowLayout);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* add = smallButton(QStringLiteral("stockAdd"), QStringLiteral("Ajouter une longueur"), this);
    auto* exportList = smallButton(QStringLiteral("stockExport"), QStringLiteral("Exporter la liste…"), this);
    auto* importList =
        smallButton(QStringLiteral("stockImport"), QStringLiteral("Importer une liste…"), this);
    actions->addWidget(add);
    actions->addWidget(exportList);
    actions->addWidget(importList);
    actions->addStretch(1);
    layout->addLayout(actions);

    connect(add, &QPushButton::clicked, this, [this] {
        // A new row starts empty: the length is the user's to type, and the row is marked
        // until then.
        addRow({std::string(), {}, false});
        m_rows.back().length->setFocus();
        emit changed();
    });
    connect(exportList, &QPushButton::clicked, this, &StockList::exportRequested);
    connect(importList, &QPushButton::clicked, this, &StockList::importRequested);

    addRow(StockRowTexts{});
}

void StockList::addRow(const StockRowTexts& texts) {
    Row row;
    row.box = new QWidget(this);
    row.box->setObjectName(QStringLiteral("stockRow"));
    auto* line = new QHBoxLayout(row.box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    row.length = new NumberField(1, 1, 0, row.box);
    row.length->setObjectName(QStringLiteral("stockLength"));
    row.length->setAccessibleName(QStringLiteral("Longueur (mm)"));
    row.length->setFixedWidth(LENGTH_WIDTH);
    row.length->setText(QString::fromStdString(texts.length));
    row.quantity = new QLineEdit(row.box);
    row.quantity->setObjectName(QStringLiteral("stockQty"));
    row.quantity->setAccessibleName(QStringLiteral("Quantité"));
    row.quantity->setPlaceholderText(QStringLiteral("illimitée"));
    row.quantity->setFixedWidth(QUANTITY_WIDTH);
    row.quantity->setText(QString::fromStdString(texts.quantity));
    row.remnant = new CheckBox(QStringLiteral("Chute"), row.box);
    row.remnant->setObjectName(QStringLiteral("stockRemnant"));
    row.remnant->setChecked(texts.remnant);
    row.remove = new RowButton(RowButton::Kind::Remove, QStringLiteral("✕"), row.box);
    row.remove->setObjectName(QStringLiteral("stockRemove"));
    row.remove->setAccessibleName(QStringLiteral("Retirer la longueur"));
    line->addWidget(row.length);
    line->addWidget(row.quantity);
    line->addWidget(row.remnant, 0, Qt::AlignVCenter);
    line->addWidget(row.remove);
    line->addStretch(1);
    m_rowLayout->addWidget(row.box);

    connect(row.length, &NumberField::textChanged, this, &StockList::changed);
    connect(row.quantity, &QLineEdit::textChanged, this, &StockList::changed);
    connect(row.remnant, &QCheckBox::toggled, this, &StockList::changed);
    QWidget* box = row.box;
    connect(row.remove, &QAbstractButton::clicked, this, [this, box] {
        removeRow(box);
        emit changed();
    });
    m_rows.push_back(row);
    followRowCount();
}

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

void StockList::setRows(const std::vector<StockRowTexts>& rows) {
    {
        const QSignalBlocker blocker(this);
        for (const Row& row : m_rows) {
            row.box->hide();
            row.box->deleteLater();
        }
        m_rows.clear();
        for (const StockRowTexts& texts : rows)
            addRow(texts);
        if (m_rows.empty())
            addRow(StockRowTexts{});
    }
    emit changed();
}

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
        setStyleFlag(row.length, "invalid", lengthBad);
        setStyleFlag(row.quantity, "invalid", quantityBad);
    }
}

NumberField* StockList::lengthField(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].length : nullptr;
}
QLineEdit* StockList::quantityField(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].quantity : nullptr;
}
QCheckBox* StockList::remnantBox(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].remnant : nullptr;
}
RowButton* StockList::removeButton(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].remove : nullptr;
}

} // namespace korvane
