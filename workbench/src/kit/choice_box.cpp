#include "kit/choice_box.h"

#include <QWheelEvent>

#include <algorithm>

namespace korvane {

ChoiceBox::ChoiceBox(int minimumWidth, QWidget* parent)
    : QComboBox(parent)
    , m_minimumWidth(minimumWidth) {
    // A turn of the wheel over the page must not pick a control up on its way.
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChoiceBox::sizeHint() const {
    const QSize own = QComboBox::sizeHint();
    return {std::max(own.width(), m_minimumWidth), own.height()};
}

void ChoiceBox::wheelEvent(QWheelEvent* event) {
    // Without the focus the wheel goes on to the scrolling column.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace korvane
