#pragma once
// A text field for numbers with step arrows. Typed text is never refused: the minimum and
// the step only steer the arrows, and the value is read from the text by the number rule.

#include <QLineEdit>

class QToolButton;

namespace korvane {

class NumberField final : public QLineEdit {
    Q_OBJECT
public:
    // decimals: digits kept after an arrow step (those of the step and of the minimum).
    NumberField(double minimum, double step, int decimals, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(NumberField)

    // The field's value: its text when it reads as a decimal number, otherwise empty.
    // A decimal comma typed by a French-speaking user counts as the point.
    QString value() const;
    // The text the number rule is applied to (the comma already read as a point).
    QString numberText() const;

    void stepUp();
    void stepDown();

    // Draws its own field frame instead of the style sheet's (for the list rows, which are
    // painted in code so that hundreds of them build quickly).
    void setPaintedFrame(bool painted);

signals:
    // An arrow (button or key) changed the value; the text has already been set.
    void stepped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stepBy(int direction);

    double m_minimum;
    double m_step;
    int m_decimals;
    QWidget* m_arrows = nullptr;
    bool m_paintedFrame = false;
};

} // namespace korvane
