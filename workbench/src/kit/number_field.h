#pragma once
// A number field: a spin box whose text is never refused. The minimum and the step only steer
// the arrows; the value is read from the text by the number rule. The keys and the wheel keep a
// text field's manners (Page Up and Page Down, the wheel scroll the column, and the wheel
// never gives the focus; Enter selects nothing). The step arrows are painted by hand, the
// window's small triangles, which a style sheet could only give as pictures; the file list
// paints its quantity fields with the same painter.

#include <QAbstractSpinBox>

class QPainter;

namespace korvane {

class NumberField final : public QAbstractSpinBox {
    Q_OBJECT
public:
    // decimals: digits kept after an arrow step (those of the step and of the minimum).
    NumberField(double minimum, double step, int decimals, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(NumberField)

    void setText(const QString& text);
    // The field's value: its text when it reads as a decimal number, otherwise empty.
    // A decimal comma typed by a French-speaking user counts as the point.
    QString value() const;
    // The text the number rule is applied to (the comma already read as a point).
    QString numberText() const;

    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

    // Draws its own compact frame (padding 5 × 6) instead of the style sheet's box, for the
    // quantity of a file list row, which the list paints itself when no editor is open.
    void setPaintedFrame(bool painted);
    bool paintedFrame() const { return m_paintedFrame; }

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the arrows stand in a field of this rectangle, and how they are painted (brighter
    // under the pointer).
    static QRect arrowsRect(const QRect& field);
    static void paintArrows(QPainter& painter, const QRect& arrows, bool hovered);
    // The compact frame: the field's ground and its 1 px border (the accent one with the focus).
    static void paintCompactFrame(QPainter& painter, const QRect& field, bool focused);

signals:
    void textChanged(const QString& text);
    void textEdited(const QString& text);
    void returnPressed();
    // An arrow (button or key) changed the value; the text has already been set.
    void stepped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    double m_minimum;
    double m_step;
    int m_decimals;
    bool m_paintedFrame = false;
};

} // namespace korvane
