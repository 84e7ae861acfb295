#pragma once
// A choice (combo box) that keeps the wheel for the page: it changes its value with the wheel
// only while it has the keyboard focus (clicked or tabbed into), and is never focused by the
// wheel itself. It is at least as wide as its longest option needs.

#include <QComboBox>

namespace korvane {

class ChoiceBox final : public QComboBox {
    Q_OBJECT
public:
    // minimumWidth: the width the choice takes when its options are shorter.
    explicit ChoiceBox(int minimumWidth, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ChoiceBox)

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_minimumWidth;
};

} // namespace korvane
