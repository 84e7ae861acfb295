/*
 * Shows the file list to assistive technologies as a list of rows. Each row is a list item with
 * four children: the up and down buttons, the quantity spin box and the remove button.
 * ListAccessible wraps the list widget and makes row and part interfaces on demand, registering
 * each one once and keeping its id under (row, part index). It deletes them all when it goes. Each
 * item holds only a row number and a part, and asks the view and its model for text, place, state
 * and actions at every call.
 */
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

// The order of this array sets each part's child index: 0 up, 1 down, 2 quantity, 3 remove.
// PART_COUNT must equal its length.
constexpr RowPart PARTS[] = {RowPart::Up, RowPart::Down, RowPart::Quantity, RowPart::Remove};
constexpr int PART_COUNT = 4;

class ListAccessible;

// A row (part None: the file's name, its meta and note lines) or one of its parts: a button,
// or the quantity field.
class ItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemAccessible(ListAccessible* list, int row, RowPart part)
        : m_list(list)
        , m_row(row)
        , m_part(part) {}

    bool isValid() const override;
    // Items have no QObject behind them; their text, rect and state come from the view through the
    // row number and part.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    // Only a row has children, its four parts; a part is a leaf.
    int childCount() const override { return m_part == RowPart::None ? PART_COUNT : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override {
        return m_part == RowPart::None       ? QAccessible::ListItem
               : m_part == RowPart::Quantity ? QAccessible::SpinBox
                                             : QAccessible::Button;
    }
    QAccessible::State state() const override;
    // Only parts offer actions; the row itself exposes no action interface.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface && m_part != RowPart::None
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }

    // The quantity field is focused for editing, while the buttons are pressed.
    QStringList actionNames() const override {
        return {m_part == RowPart::Quantity ? setFocusAction() : pressAction()};
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    FileListView* view() const;
    QModelIndex index() const;

    ListAccessible* m_list;
    int m_row;
    RowPart m_part;
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(FileListView* view)
        : QAccessibleWidget(view, QAccessible::List) {}

    // Registered interfaces stay in Qt's cache until deleted, so every interface made by item is
    // removed together with the list.
    ~ListAccessible() override {
        for (const auto& [key, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    FileListView* view() const { return static_cast<FileListView*>(widget()); }
    int rows() const { return view()->model() ? view()->model()->rowCount() : 0; }

    // The row's interface (k = -1) or its part k, made once and kept.
    QAccessibleInterface* item(int row, int k) const {
        // Out-of-range rows or parts give nullptr. k = -1 stands for the row itself, and 0 to 3
        // index PARTS.
        if (row < 0 || row >= rows() || k < -1 || k >= PART_COUNT)
            return nullptr;
        auto it = m_items.find({row, k});
        if (it == m_items.end()) {
            auto* item =
                new ItemAccessible(const_cast<ListAccessible*>(this), row, k < 0 ? RowPart::None : PARTS[k]);
            // The map keeps the registered id, and each call looks the interface up through it, so
            // the same object comes back every time.
            it = m_items.emplace(std::pair(row, k), QAccessible::registerAccessibleInterface(item)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOf(const QAccessibleInterface* item, int row) const {
        for (int k = -1; k < PART_COUNT; ++k)
            if (const auto it = m_items.find({row, k});
                it != m_items.end() && QAccessible::accessibleInterface(it->second) == item)
                return k;
        // -2 means not found, which keeps it apart from -1, the row itself.
        return -2;
    }

    int childCount() const override { return rows(); }
    QAccessibleInterface* child(int index) const override { return item(index, -1); }
    // Only row entries (part -1) count, and a row's index is its row number.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [key, id] : m_items)
            if (key.second < 0 && QAccessible::accessibleInterface(id) == child)
                return key.first;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // x and y are global, while rowAt takes viewport coordinates; a row out of range gives
        // nullptr through item's check.
        return child(view()->rowAt(view()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        FileListView* v = view();
        // An open quantity editor that has focus is reported itself, ahead of the view's own focus
        // part.
        if (NumberField* editor = v->openEditor(); editor && editor->hasFocus())
            return QAccessible::queryAccessibleInterface(editor);
        if (!v->hasFocus())
            return nullptr;
        // Focus in the view is reported as the part it rests on; a focus part that is not in PARTS
        // gives no child.
        for (int k = 0; k < PART_COUNT; ++k)
            if (PARTS[k] == v->focusPart())
                return item(v->focusRow(), k);
        return nullptr;
    }

private:
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_items;
};

FileListView* ItemAccessible::view() const {
    return m_list->view();
}

QModelIndex ItemAccessible::index() const {
    return view()->model()->index(m_row, 0);
}

bool ItemAccessible::isValid() const {
    // Items are keyed by row number, not by file, so after a reorder an item speaks of whichever
    // file now sits at its row.
    return m_row < m_list->rows();
}

QWindow* ItemAccessible::window() const {
    return m_list->window();
}

QAccessibleInterface* ItemAccessible::parent() const {
    // A part's parent is its row interface, taken from the list's cache so it is the same object
    // each time.
    return m_part == RowPart::None ? static_cast<QAccessibleInterface*>(m_list) : m_list->item(m_row, -1);
}

QAccessibleInterface* ItemAccessible::child(int k) const {
    return m_part == RowPart::None ? m_list->item(m_row, k) : nullptr;
}

int ItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Both -2 (not found) and -1 (the row itself) come out as -1.
    const int k = m_part == RowPart::None ? m_list->indexOf(child, m_row) : -2;
    return k >= 0 ? k : -1;
}

QAccessibleInterface* ItemAccessible::childAt(int x, int y) const {
    // The parts' rects are global, matching the global x and y given here.
    for (int k = 0; k < childCount(); ++k)
        if (QAccessibleInterface* part = child(k); part && part->rect().contains(x, y))
            return part;
    return nullptr;
}

QString ItemAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return {};
    const QString name = index().data(Qt::DisplayRole).toString();
    if (m_part == RowPart::None) {
        if (t == QAccessible::Name)
            return name;
        if (t == QAccessible::Help)
            return QStringLiteral("Glisser pour réordonner");
        if (t != QAccessible::Description)
            return {};
        QStringList lines;
        // The meta and note lines, with empty ones skipped, make up the row's description, one per
        // line.
        for (int role : {int(FileListModel::MetaRole), int(FileListModel::NoteRole)})
            if (const QString line = index().data(role).toString(); !line.isEmpty())
                lines.append(line);
        return lines.join(QLatin1Char('\n'));
    }
    if (t == QAccessible::Value && m_part == RowPart::Quantity)
        return QString::number(index().data(FileListModel::QuantityRole).toLongLong());
    if (t != QAccessible::Name)
        return {};
    switch (m_part) {
    case RowPart::Up:
        return QStringLiteral("Monter");
    case RowPart::Down:
        return QStringLiteral("Descendre");
    case RowPart::Quantity:
        return QStringLiteral("Quantité");
    // This is the remove button; its name carries the file name, so the buttons of different rows
    // can be told apart.
    default:
        return QStringLiteral("Retirer ") + name;
    }
}

QRect ItemAccessible::rect() const {
    const QRect r = m_part == RowPart::None ? view()->rowRect(m_row) : view()->partRect(m_row, m_part);
    // rowRect and partRect are in viewport coordinates; an invalid rect gives an empty one.
    return r.isValid() ? QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

QAccessible::State ItemAccessible::state() const {
    QAccessible::State s;
    FileListView* v = view();
    if (m_part == RowPart::None) {
        // A row is only marked movable, matching the drag reorder that its help text names.
        s.movable = true;
        return s;
    }
    s.disabled = !v->partEnabled(m_row, m_part);
    s.focusable = !s.disabled;
    s.focused = v->hasFocus() && v->focusRow() == m_row && v->focusPart() == m_part;
    s.editable = m_part == RowPart::Quantity;
    return s;
}

void ItemAccessible::doAction(const QString& name) {
    if (!isValid())
        return;
    // Each action works only on the part that offers it; any other name does nothing.
    if (m_part == RowPart::Quantity && name == setFocusAction())
        view()->quantityEditor(m_row);
    else if (m_part != RowPart::Quantity && name == pressAction())
        view()->pressPart(m_row, m_part);
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Only the namespaced class name matches; other classes are left to other factories.
    if (className == QLatin1String("korvane::FileListView") && object && object->isWidgetType())
        return new ListAccessible(static_cast<FileListView*>(object));
    return nullptr;
}

} // namespace

void installFileListAccessibility() {
    // The function-local static makes repeated calls install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace korvane
