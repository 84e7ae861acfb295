#pragma once
// The result of a whole project: its totals and its verification over every bar on top, then
// one section per group, its header as the preview's. A section opens on a click of its
// header to show the group's run messages, its reusable leftovers and its bars as the
// one-profile result shows them (built only where they are seen); closed sections build
// nothing. A group whose read-back found differences opens by itself.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include <core/merge/project.h>
#include <core/units/units.h>
#include "kit/group_section.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class InlineMessage;
class PaintedText;
class ResultBars;

class ProjectResultView final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectResultView(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ProjectResultView)

    // Shows `result` (kept); `minRemnant` lists each group's leftovers (0: none).
    void showProject(std::shared_ptr<const ProjectResult> result, Unit unit, int baseWidth, double zoom,
                     double minRemnant);
    // Lets go of the result and of every bar built.
    void clear();

    QLabel* totals() const { return m_totals; }
    InlineMessage* check() const { return m_check; }
    int sectionCount() const { return m_shown; }
    QToolButton* sectionHeader(int group) const;
    PaintedText* sectionTitle(int group) const;
    InlineMessage* sectionMessages(int group) const;
    QLabel* sectionRemnants(int group) const;
    // The group's bars while its section is open; null otherwise.
    ResultBars* sectionBars(int group) const;
    bool sectionOpen(int group) const;
    void setSectionOpen(int group, bool open);

signals:
    // The small "Enregistrer" button of bar `bar` (from 0) of group `group` (from 0).
    void saveBarRequested(int group, int bar);

private:
    struct Section {
        GroupSection* box = nullptr;
        InlineMessage* messages = nullptr;
        QLabel* remnants = nullptr;
        ResultBars* bars = nullptr;
        std::string label;
    };

    Section& section(std::size_t i);
    void fill(std::size_t g);
    bool isOpen(std::size_t g) const;

    QVBoxLayout* m_layout;
    QLabel* m_totals;
    InlineMessage* m_check;
    std::vector<Section> m_sections;
    int m_shown = 0;
    std::shared_ptr<const ProjectResult> m_result;
    Unit m_unit = Unit::Mm;
    int m_baseWidth = 0;
    double m_zoom = 1;
    double m_minRemnant = 0;
    // The groups the user opened or closed, by label, kept from one result to the next.
    SectionMemory m_memory;
};

} // namespace korvane
