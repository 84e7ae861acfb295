#pragma once
// The small buttons of a list row (↑, ↓) and its remove button (✕), painted from the theme
// colours. A real button for the keyboard and assistive technologies, without the cost of a
// style sheet on each of the hundreds of rows.

#include <QAbstractButton>

namespace korvane {

class RowButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Small, Remove };

    RowButton(Kind kind, const QString& text, QWidget* parent);
    Q_DISABLE_COPY_MOVE(RowButton)

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Kind m_kind;
};

} // namespace korvane
