#pragma once
// A check box whose label wraps onto further lines when the window is narrow, as the long
// option labels of the parameters panel must.

#include <QCheckBox>

namespace korvane {

class CheckBox final : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(const QString& text, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CheckBox)

    // The box itself, beside the first line of the label.
    QRect indicatorRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QSize indicatorSize() const;
    int labelOffset() const;
};

} // namespace korvane
