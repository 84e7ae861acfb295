#pragma once
// The rows of the file list stacked top to bottom, without a QLayout: when a row's line
// appears or goes, only that row is laid out again at once, and the stack itself follows in
// one pass afterwards. (Under a layout, each change re-laid out every row of the column.)

#include <QWidget>

namespace korvane {

class RowStack final : public QWidget {
    Q_OBJECT
public:
    RowStack(int spacing, int topMargin, QWidget* parent);
    Q_DISABLE_COPY_MOVE(RowStack)

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidgetList rows() const;
    void relayout();

    int m_spacing;
    int m_topMargin;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace korvane
