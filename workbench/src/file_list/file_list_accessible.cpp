#include "file_list/file_list_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <map>
#include <utility>

#include "file_list/file_list_model.h"
#include "file_list/file_list_view.h"
#include "kit/number_field.h"

namespace korvane {
namespace {

constexpr RowPart PARTS[] = {RowPart::Up, RowPart::Down, RowPart::Quantity, RowPart::Remove};
constexpr int PART_COUNT = 4;

QString partName(RowPart part, const QString& fileName) {
    switch (part) {
    case RowPart::Up:
        return QStringLiteral("Monter");
    case RowPart::Down:
        return QStringLiteral("Descendre");
    case RowPart::Quantity:
        return QStringLiteral("Quantité");
    case RowPart::Remove:
        return QStringLiteral("Retirer ") + fileName;
    default:
        return {};
    }
}

class ListAccessible;

// One part of a row: a button, or the quantity field.
class PartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartAccessible(ListAccessible* list, int row, RowPart part)
        : m_list(list)
        , m_row(row)
        , m_part(part) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override {
        return m_part == RowPart::Quantity ? QAccessible::SpinBox : QAccessible::Button;
    }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return m_part == RowPart::Quantity ? QStringList{setFocusAction()} : QStringList{pressAction()};
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    FileListView* view() const;

private:
    ListAccessible* m_list;
    int m_row;
    RowPart m_part;
};

// One row: the file's name, its meta and note lines, and its parts.
class RowAccessible final : public QAccessibleInterface {
public:
    RowAccessible(ListAccessible* list, int row)
        : m_list(list)
        , m_row(row) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return PART_COUNT; }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    ListAccessible* m_list;
    int m_row;
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(FileListView* view)
        : QAccessibleWidget(view, QAccessible::List) {}

    ~ListAccessible() override {
        for (const auto& [key, id] : m_rows)
            QAccessible::deleteAccessibleInterface(id);
        for (const auto& [key, id] : m_parts)
            QAccessible::deleteAccessibleInterface(id);
    }

    FileListView* view() const { return static_cast<FileListView*>(widget()); }
    int rows() const { return view()->model() ? view()->model()->rowCount() : 0; }

    int childCount() const override { return rows(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= rows())
            return nullptr;
        auto it = m_rows.find(index);
        if (it == m_rows.end())
            it = m_rows
                     .emplace(index, QAccessible::registerAccessibleInterface(
                                         new RowAccessible(const_cast<ListAccessible*>(this), index)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }
    QAccessibleInterface* part(int row, int index) const {
        if (row < 0 || row >= rows() || index < 0 || index >= PART_COUNT)
            return nullptr;
        const std::pair<int, int> key(row, index);
        auto it = m_parts.find(key);
        if (it == m_parts.end())
            it = m_parts
                     .emplace(key, QAccessible::registerAccessibleInterface(new PartAccessible(
                                       const_cast<ListAccessible*>(this), row, PARTS[index])))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : m_rows)
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const int row = view()->rowAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        FileListView* v = view();
        if (NumberField* editor = v->openEditor(); editor && editor->hasFocus())
            return QAccessible::queryAccessibleInterface(editor);
        if (!v->hasFocus())
            return nullptr;
        for (int k = 0; k < PART_COUNT; ++k)
            if (PARTS[k] == v->focusPart())
                return part(v->focusRow(), k);
        return nullptr;
    }

private:
    mutable std::map<int, QAccessible::Id> m_rows;
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_parts;
};

FileListView* PartAccessible::view() const {
    return m_list->view();
}

bool PartAccessible::isValid() const {
    return m_row < m_list->rows();
}

QWindow* PartAccessible::window() const {
    return m_list->window();
}

QAccessibleInterface* PartAccessible::parent() const {
    return m_list->child(m_row);
}

QString PartAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return {};
    const QModelIndex index = view()->model()->index(m_row, 0);
    if (t == QAccessible::Name)
        return partName(m_part, index.data(Qt::DisplayRole).toString());
    if (t == QAccessible::Value && m_part == RowPart::Quantity)
        return QString::number(index.data(FileListModel::QuantityRole).toLongLong());
    return {};
}

QRect PartAccessible::rect() const {
    const QRect r = view()->partRect(m_row, m_part);
    return r.isValid() ? QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

QAccessible::State PartAccessible::state() const {
    QAccessible::State s;
    FileListView* v = view();
    s.disabled = !v->partEnabled(m_row, m_part);
    s.focusable = !s.disabled;
    s.focused = v->hasFocus() && v->focusRow() == m_row && v->focusPart() == m_part;
    s.editable = m_part == RowPart::Quantity;
    return s;
}

void PartAccessible::doAction(const QString& name) {
    if (!isValid())
        return;
    if (m_part == RowPart::Quantity) {
        if (name == setFocusAction())
            view()->quantityEditor(m_row);
        return;
    }
    if (name == pressAction())
        view()->pressPart(m_row, m_part);
}

bool RowAccessible::isValid() const {
    return m_row < m_list->rows();
}

QWindow* RowAccessible::window() const {
    return m_list->window();
}

QAccessibleInterface* RowAccessible::parent() const {
    return m_list;
}

QAccessibleInterface* RowAccessible::child(int index) const {
    return m_list->part(m_row, index);
}

int RowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int k = 0; k < PART_COUNT; ++k)
        if (m_list->part(m_row, k) == child)
            return k;
    return -1;
}

QAccessibleInterface* RowAccessible::childAt(int x, int y) const {
    for (int k = 0; k < PART_COUNT; ++k)
        if (QAccessibleInterface* part = m_list->part(m_row, k); part && part->rect().contains(x, y))
            return part;
    return nullptr;
}

QString RowAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return {};
    const QModelIndex index = m_list->view()->model()->index(m_row, 0);
    switch (t) {
    case QAccessible::Name:
        return index.data(Qt::DisplayRole).toString();
    case QAccessible::Description: {
        QStringList lines;
        for (int role : {int(FileListModel::MetaRole), int(FileListModel::NoteRole)})
            if (const QString line = index.data(role).toString(); !line.isEmpty())
                lines.append(line);
        return lines.join(QLatin1Char('\n'));
    }
    case QAccessible::Help:
        return QStringLiteral("Glisser pour réordonner");
    default:
        return {};
    }
}

QRect RowAccessible::rect() const {
    FileListView* v = m_list->view();
    const QRect r = v->rowRect(m_row);
    return r.isValid() ? QRect(v->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

QAccessible::State RowAccessible::state() const {
    QAccessible::State s;
    s.movable = true;
    return s;
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("korvane::FileListView") && object && object->isWidgetType())
        return new ListAccessible(static_cast<FileListView*>(object));
    return nullptr;
}

} // namespace

void installFileListAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace korvane
