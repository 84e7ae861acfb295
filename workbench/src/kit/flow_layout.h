#pragma once
// Controls side by side, wrapping to further lines when the width runs out; the items of a
// line stand on a common bottom edge. Qt's layouts have no such wrapping (only its examples do).

#include <QLayout>
#include <QList>

namespace korvane {

class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 12, int vSpacing = 12);
    ~FlowLayout() override;
    Q_DISABLE_COPY_MOVE(FlowLayout)

    void addItem(QLayoutItem* item) override;
    // Adds a widget that, with those after it, stands at the right end of its line.
    void addWidgetPushedRight(QWidget* widget);
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    QLayoutItem* m_pushedRight = nullptr;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace korvane
