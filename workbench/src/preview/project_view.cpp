#include "preview/project_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <report/bar_layout.h>
#include <report/preview_stats.h>
#include <report/project_preview.h>
#include <report/theme.h>
#include "drawing/bar_header.h"
#include "drawing/drawing.h"
#include "drawing/drawing_view.h"
#include "kit/inline_message.h"
#include "kit/qt_text.h"
#include "kit/style.h"

namespace korvane {

ProjectView::ProjectView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("projectView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
}

ProjectView::Section& ProjectView::section(std::size_t i) {
    while (m_sections.size() <= i) {
        Section s;
        s.box = new QWidget(this);
        s.box->setObjectName(QStringLiteral("groupSection"));
        auto* layout = new QVBoxLayout(s.box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        // The arrow button, and the title beside it wrapping on a narrow window: a button's
        // own text never wraps, and would widen the whole column.
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        s.header = new QToolButton(s.box);
        s.header->setObjectName(QStringLiteral("groupHeader"));
        s.header->setCheckable(true);
        s.header->setArrowType(Qt::RightArrow);
        s.header->setAutoRaise(true);
        useStateCursor(s.header);
        s.title = new QLabel(s.box);
        s.title->setObjectName(QStringLiteral("groupTitle"));
        s.title->setTextFormat(Qt::PlainText);
        s.title->setWordWrap(true);
        s.title->setFont(themeFont(13.5, false, 700));
        s.title->setCursor(Qt::PointingHandCursor);
        s.title->installEventFilter(this);
        head->addWidget(s.header, 0, Qt::AlignTop);
        head->addWidget(s.title, 1);
        layout->addLayout(head);
        s.body = new QWidget(s.box);
        auto* body = new QVBoxLayout(s.body);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(0);
        s.messages = new InlineMessage(QStringLiteral("groupMsg"), s.body);
        body->addWidget(s.messages);
        s.body->hide();
        layout->addWidget(s.body);
        m_layout->addWidget(s.box);
        const std::size_t index = m_sections.size();
        connect(s.header, &QToolButton::toggled, this, [this, index](bool open) {
            if (index < static_cast<std::size_t>(m_shown))
                setSectionOpen(static_cast<int>(index), open);
        });
        m_sections.push_back(s);
    }
    return m_sections[i];
}

void ProjectView::showProject(const ProjectPlan& plan, Unit unit, int innerWidth) {
    m_plan = plan;
    m_unit = unit;
    m_innerWidth = innerWidth;
    m_shown = static_cast<int>(plan.groups.size());
    for (std::size_t g = 0; g < plan.groups.size(); ++g)
        fill(section(g), plan.groups[g], g);
    for (std::size_t g = plan.groups.size(); g < m_sections.size(); ++g)
        m_sections[g].box->hide();
}

// A section's header, and while it is open its messages and bars.
void ProjectView::fill(Section& s, const GroupPlan& group, std::size_t index) {
    s.label = group.label;
    const bool open = isOpen(group);
    s.title->setText(qs(groupHeader(group, m_unit)));
    s.header->setAccessibleName(s.title->text());
    {
        const QSignalBlocker blocker(s.header);
        s.header->setChecked(open);
    }
    s.header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    // A group with errors says so on its header, closed or not.
    setStyleFlag(s.header, "invalid", !group.plan.errors.empty());
    s.box->show();
    s.body->setVisible(open);
    if (!open) {
        for (std::size_t i = 0; i < s.barViews.size(); ++i) {
            s.barHeaders[i]->hide();
            s.barViews[i]->hide();
            s.barViews[i]->clear();
        }
        s.bars = 0;
        return;
    }
    showMessages(s.messages, group.plan.errors, group.plan.warnings, group.okText);
    const int baseWidth = drawingBaseWidth(m_innerWidth);
    const QFont barFont = themeFont(13.5, false, 700);
    const QFont metaFont = themeFont(12, true);
    const QColor text = themeColor(theme::TEXT);
    const QColor muted = themeColor(theme::MUTED);
    auto* layout = static_cast<QVBoxLayout*>(s.body->layout());
    const Plan& plan = group.plan;
    for (std::size_t i = 0; i < plan.bars.size(); ++i) {
        if (i == s.barViews.size()) {
            auto* header = new BarHeader(s.body);
            auto* view = new DrawingView(s.body);
            view->setAccessibleName(QStringLiteral("Disposition des pièces sur la barre"));
            layout->addWidget(header);
            layout->addWidget(view);
            s.barHeaders.push_back(header);
            s.barViews.push_back(view);
        }
        s.barHeaders[i]->setItems({{QStringLiteral("Barre %1").arg(i + 1), barFont, text},
                                   {qs(barMeta(plan.bars[i], plan.stock, m_unit)), metaFont, muted}});
        const std::string key = "g" + std::to_string(index) + "p" + std::to_string(i);
        s.barViews[i]->setDrawing(barDrawing(barLayout(plan.bars[i], plan.stock, key, baseWidth, m_unit)));
        s.barHeaders[i]->show();
        s.barViews[i]->show();
    }
    for (std::size_t i = plan.bars.size(); i < s.barViews.size(); ++i) {
        s.barHeaders[i]->hide();
        s.barViews[i]->hide();
        s.barViews[i]->clear();
    }
    s.bars = static_cast<int>(plan.bars.size());
}

QToolButton* ProjectView::sectionHeader(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].header : nullptr;
}

QLabel* ProjectView::sectionTitle(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].title : nullptr;
}

bool ProjectView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int g = 0; g < m_shown; ++g) {
            if (m_sections[static_cast<std::size_t>(g)].title == watched) {
                m_sections[static_cast<std::size_t>(g)].header->toggle();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

InlineMessage* ProjectView::sectionMessages(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].messages : nullptr;
}

int ProjectView::sectionBarCount(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].bars : 0;
}

bool ProjectView::isOpen(const GroupPlan& group) const {
    return m_open.count(group.label) > 0 || (!group.plan.errors.empty() && m_closed.count(group.label) == 0);
}

bool ProjectView::sectionOpen(int group) const {
    return group >= 0 && group < m_shown && isOpen(m_plan.groups[static_cast<std::size_t>(group)]);
}

void ProjectView::setSectionOpen(int group, bool open) {
    if (group < 0 || group >= m_shown)
        return;
    const auto g = static_cast<std::size_t>(group);
    if (open) {
        m_open.insert(m_sections[g].label);
        m_closed.erase(m_sections[g].label);
    } else {
        m_open.erase(m_sections[g].label);
        m_closed.insert(m_sections[g].label);
    }
    fill(m_sections[g], m_plan.groups[g], g);
}

} // namespace korvane
