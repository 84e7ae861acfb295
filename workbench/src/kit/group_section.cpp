#include "kit/group_section.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <report/theme.h>
#include "kit/painted_text.h"
#include "kit/style.h"

namespace korvane {
namespace {

// The fields' chevron: pointing down on an open section, right on a closed one.
QIcon chevron(bool open) {
    static const QIcon down(QStringLiteral(":/workbench/chevron.png"));
    static const QIcon right = [] {
        QPixmap image(QStringLiteral(":/workbench/chevron@2x.png"));
        image = image.transformed(QTransform().rotate(-90), Qt::SmoothTransformation);
        image.setDevicePixelRatio(2);
        return QIcon(image);
    }();
    return open ? down : right;
}

} // namespace

GroupSection::GroupSection(const QString& objectName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The title is painted text: a keystroke changes every title's figures, and a wrapping
    // label lays its text out again at every size question of the column's layout. A button's
    // own text would never wrap and would widen the whole column.
    // The row lights up under the pointer as a whole, in the window's own hover colour; the
    // button draws no panel of its own.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("groupHead"));
    row->setAttribute(Qt::WA_Hover);
    row->setAttribute(Qt::WA_StyledBackground);
    auto* head = new QHBoxLayout(row);
    head->setContentsMargins(2, 3, 8, 3);
    head->setSpacing(6);
    m_header = new QToolButton(row);
    m_header->setObjectName(QStringLiteral("groupHeader"));
    m_header->setCheckable(true);
    m_header->setIconSize(QSize(10, 10));
    m_header->setIcon(chevron(false));
    m_header->setAutoRaise(true);
    useStateCursor(m_header);
    m_title = new PaintedText(themeFont(13.5, false, 700), themeColor(theme::TEXT),
                              PaintedText::Wrap::PreWrap, row);
    m_title->setObjectName(QStringLiteral("groupTitle"));
    m_title->setCursor(Qt::PointingHandCursor);
    m_title->installEventFilter(this);
    head->addWidget(m_header, 0, Qt::AlignTop);
    head->addWidget(m_title, 1, Qt::AlignVCenter);
    layout->addWidget(row);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_body->hide();
    layout->addWidget(m_body);
    connect(m_header, &QToolButton::toggled, this, &GroupSection::toggled);
}

void GroupSection::setHead(const QString& title, bool open, bool flagged) {
    m_title->setText(title);
    m_header->setAccessibleName(title);
    {
        const QSignalBlocker blocker(m_header);
        m_header->setChecked(open);
    }
    // A new icon asks the column for a new layout, even the same one: set on a change only.
    if (open != m_chevronOpen) {
        m_header->setIcon(chevron(open));
        m_chevronOpen = open;
    }
    setStyleFlag(m_header, "invalid", flagged);
    m_body->setVisible(open);
}

bool GroupSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_header->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane
