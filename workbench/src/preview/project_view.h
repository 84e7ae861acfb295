#pragma once
// The preview of a whole project below its statistics: one section per group of one profile
// and grade, its header giving the group's figures. A section opens on a click of its header
// to show the group's messages and its bars; closed sections draw nothing, so a keystroke on a
// project of many groups redraws only the open ones.

#include <QWidget>

#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/project.h>
#include <core/units/units.h>
#include "kit/group_section.h"

class QToolButton;
class QVBoxLayout;

namespace korvane {

class BarHeader;
class DrawingView;
class InlineMessage;
class PaintedText;

class ProjectView final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectView(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ProjectView)

    // Redraws the sections from the plan. `innerWidth`: the width the bars are drawn for.
    void showProject(const ProjectPlan& plan, Unit unit, int innerWidth);

    int sectionCount() const { return m_shown; }
    // The section's open/close button, and its title beside it (a click on it does the same).
    QToolButton* sectionHeader(int group) const;
    PaintedText* sectionTitle(int group) const;
    InlineMessage* sectionMessages(int group) const;
    // The bars drawn in an open section (none while it is closed).
    int sectionBarCount(int group) const;
    bool sectionOpen(int group) const;
    void setSectionOpen(int group, bool open);

private:
    struct Section {
        GroupSection* box = nullptr;
        InlineMessage* messages = nullptr;
        std::vector<BarHeader*> barHeaders;
        std::vector<DrawingView*> barViews;
        int bars = 0;
        std::string label;
    };

    Section& section(std::size_t i);
    void fill(Section& s, const GroupPlan& group, std::size_t index);

    QVBoxLayout* m_layout;
    std::vector<Section> m_sections;
    int m_shown = 0;
    // The sections the user opened or closed; one never touched is open while its group has
    // errors.
    SectionMemory m_memory;
    bool isOpen(const GroupPlan& group) const;
    // What the last showProject drew from, for a section opened afterwards.
    ProjectPlan m_plan;
    Unit m_unit = Unit::Mm;
    int m_innerWidth = 0;
};

} // namespace korvane
