/*
 * Shows a project plan as one collapsible section per group, each holding the group's messages
 * and, while open, one header and drawing per bar. Sections and their bar widgets are created on
 * demand and kept for reuse: showProject fills the first groups.size() sections and hides the
 * rest, and fill reuses or adds bar widgets and hides those beyond the group's bar count. Open or
 * closed state lives in m_memory, keyed by group label, so it carries over between plans; toggling
 * a header records the choice there and refills that section from the stored m_plan.
 */
#include "preview/project_view.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <report/bar_layout.h>
#include <report/preview_stats.h>
#include <report/project_preview.h>
#include <report/theme.h>
#include "drawing/bar_header.h"
#include "drawing/drawing.h"
#include "drawing/drawing_view.h"
#include "kit/group_section.h"
#include "kit/inline_message.h"
#include "kit/painted_text.h"
#include "kit/qt_text.h"
#include "kit/style.h"

namespace korvane {
ProjectView::ProjectView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("projectView"));
    m_layout = new QVBoxLayout(this);
    // Some room under the project's statistics before the first section.
    m_layout->setContentsMargins(0, 14, 0, 0);
    m_layout->setSpacing(6);
}

ProjectView::Section& ProjectView::section(std::size_t i) {
    // Grows the list until index i exists, so asking for section 4 with two built adds three; each
    // new section's handler captures its own index.
    while (m_sections.size() <= i) {
        Section s;
        s.box = new GroupSection(QStringLiteral("groupSection"), this);
        s.messages = new InlineMessage(QStringLiteral("groupMsg"), s.box->body());
        s.box->bodyLayout()->addWidget(s.messages);
        m_layout->addWidget(s.box);
        const std::size_t index = m_sections.size();
        connect(s.box, &GroupSection::toggled, this, [this, index](bool open) {
            // A toggle on a hidden leftover section, beyond the last plan's groups, is ignored.
            if (index < static_cast<std::size_t>(m_shown))
                setSectionOpen(static_cast<int>(index), open);
        });
        m_sections.push_back(s);
    }
    return m_sections[i];
}

void ProjectView::showProject(const ProjectPlan& plan, Unit unit, int innerWidth) {
    // The plan is kept because a later toggle refills its section from it.
    m_plan = plan;
    m_unit = unit;
    m_innerWidth = innerWidth;
    // The section accessors answer only for indexes below this count.
    m_shown = static_cast<int>(plan.groups.size());
    for (std::size_t g = 0; g < plan.groups.size(); ++g)
        fill(section(g), plan.groups[g], g);
    // Sections from a larger earlier plan are hidden, not destroyed.
    for (std::size_t g = plan.groups.size(); g < m_sections.size(); ++g)
        m_sections[g].box->hide();
}

// A section's header, and while it is open its messages and bars.
void ProjectView::fill(Section& s, const GroupPlan& group, std::size_t index) {
    // The label is kept as the key under which a toggle stores the section's state.
    s.label = group.label;
    const bool open = isOpen(group);
    // A group with errors says so on its header, closed or not.
    s.box->setHead(qs(groupHeader(group, m_unit)), open, !group.plan.errors.empty());
    s.box->show();
    // A closed section hides its bar widgets and clears their drawings but keeps them for reuse,
    // and reports no bars.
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
    // Every bar drawing in the section shares one base width, taken from the inner width given to
    // showProject.
    const int baseWidth = drawingBaseWidth(m_innerWidth);
    QVBoxLayout* layout = s.box->bodyLayout();
    const Plan& plan = group.plan;
    for (std::size_t i = 0; i < plan.bars.size(); ++i) {
        // Bars are walked in order, so a new header and view pair is needed exactly when i reaches
        // the built count, and the two lists stay the same length.
        if (i == s.barViews.size()) {
            auto* header = new BarHeader(s.box->body());
            auto* view = new DrawingView(s.box->body());
            view->setAccessibleName(QStringLiteral("Disposition des pièces sur la barre"));
            layout->addWidget(header);
            layout->addWidget(view);
            s.barHeaders.push_back(header);
            s.barViews.push_back(view);
        }
        s.barHeaders[i]->setBar(QStringLiteral("Barre %1").arg(i + 1),
                                qs(barMeta(plan.bars[i], plan.stock, m_unit)));
        // Group 2, bar 5 gives "g2p5", distinct across groups.
        const std::string key = "g" + std::to_string(index) + "p" + std::to_string(i);
        s.barViews[i]->setDrawing(
            barDrawing(barLayout(plan.bars[i], plan.stock, key, baseWidth, m_unit, drawnLabelWidth)));
        s.barHeaders[i]->show();
        s.barViews[i]->show();
    }
    // Bar widgets beyond this group's bars are hidden and cleared.
    for (std::size_t i = plan.bars.size(); i < s.barViews.size(); ++i) {
        s.barHeaders[i]->hide();
        s.barViews[i]->hide();
        s.barViews[i]->clear();
    }
    s.bars = static_cast<int>(plan.bars.size());
}

QToolButton* ProjectView::sectionHeader(int group) const {
    // Out-of-range groups give null, including built sections left hidden from an earlier, larger
    // plan.
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].box->header()
                                         : nullptr;
}

PaintedText* ProjectView::sectionTitle(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].box->title() : nullptr;
}

InlineMessage* ProjectView::sectionMessages(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].messages : nullptr;
}

int ProjectView::sectionBarCount(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].bars : 0;
}

bool ProjectView::isOpen(const GroupPlan& group) const {
    // The second argument says whether the group has errors; m_memory decides how a label with no
    // recorded choice opens.
    return m_memory.isOpen(group.label, !group.plan.errors.empty());
}

bool ProjectView::sectionOpen(int group) const {
    return group >= 0 && group < m_shown && isOpen(m_plan.groups[static_cast<std::size_t>(group)]);
}

void ProjectView::setSectionOpen(int group, bool open) {
    if (group < 0 || group >= m_shown)
        return;
    const auto g = static_cast<std::size_t>(group);
    // The choice is recorded before the refill, since fill reads the open state back through
    // isOpen.
    m_memory.set(m_sections[g].label, open);
    fill(m_sections[g], m_plan.groups[g], g);
}

} // namespace korvane
