/*
 * Shows a whole project's result as a totals line, a project-wide verification box and one
 * collapsible GroupSection per group, stacked in one vertical layout. Sections are created on
 * demand by section() and never deleted, so a later, smaller result only hides the extra ones and
 * clears their bars. Whether a section is open comes from m_memory, keyed by the group's label, so
 * a choice carries over to the next result that has the same label. A group's ResultBars is built
 * only once its section opens, and the accessors answer only for the m_shown groups of the current
 * result.
 */
#include "result/project_result_view.h"

#include <QLabel>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <report/project_result.h>
#include "kit/group_section.h"
#include "kit/inline_message.h"
#include "kit/qt_text.h"
#include "kit/style.h"
#include "result/result_bars.h"

namespace korvane {

namespace {

// True as soon as one bar's read-back check holds a warning, false for a result without bars; it
// marks the header and is handed to m_memory along with the label.
bool hasCheckWarnings(const MergeResult& result) {
    for (const MergedBar& bar : result.bars) {
        if (!bar.check.warns.empty())
            return true;
    }
    return false;
}

} // namespace

ProjectResultView::ProjectResultView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("projectResult"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 10, 0, 0);
    m_layout->setSpacing(8);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("projectTotals"));
    m_totals->setTextFormat(Qt::PlainText);
    m_totals->setWordWrap(true);
    m_totals->setFont(themeFont(14, false, 700));
    m_layout->addWidget(m_totals);
    m_check = new InlineMessage(QStringLiteral("projectCheck"), this);
    m_layout->addWidget(m_check);
}

ProjectResultView::Section& ProjectResultView::section(std::size_t i) {
    // Grows m_sections one section at a time until index i exists: with two sections, a call for i
    // = 3 builds sections 2 and 3, while existing sections are returned untouched.
    while (m_sections.size() <= i) {
        Section s;
        s.box = new GroupSection(QStringLiteral("groupResult"), this);
        s.messages = new InlineMessage(QStringLiteral("groupMsg"), s.box->body());
        s.box->bodyLayout()->addWidget(s.messages);
        s.remnants = new QLabel(s.box->body());
        s.remnants->setObjectName(QStringLiteral("groupRemnants"));
        s.remnants->setTextFormat(Qt::PlainText);
        s.remnants->setWordWrap(true);
        s.remnants->setProperty("role", QStringLiteral("hint"));
        s.remnants->setContentsMargins(0, 6, 0, 0);
        s.box->bodyLayout()->addWidget(s.remnants);
        m_layout->addWidget(s.box);
        // The index is captured by value, and the handler acts only while index < m_shown, so a
        // click on a hidden leftover section changes nothing.
        const int index = static_cast<int>(m_sections.size());
        connect(s.box, &GroupSection::toggled, this, [this, index](bool open) {
            if (index < m_shown)
                setSectionOpen(index, open);
        });
        m_sections.push_back(s);
    }
    return m_sections[i];
}

void ProjectResultView::showProject(std::shared_ptr<const ProjectResult> result, Unit unit, int baseWidth,
                                    double zoom, double minRemnant) {
    m_result = std::move(result);
    m_unit = unit;
    m_baseWidth = baseWidth;
    m_zoom = zoom;
    m_minRemnant = minRemnant;
    const ProjectCheck check = projectCheck(*m_result);
    m_totals->setText(qs(check.totals));
    if (check.warnings.empty()) {
        showMessages(m_check, {}, {}, check.ok);
    } else {
        QStringList items;
        for (const std::string& w : check.warnings)
            items.append(qs(w));
        m_check->show(InlineMessage::Look::Warning, QStringLiteral("⚠ Vérification :"), items);
    }
    // Set before the sections are filled, since the toggle handlers and accessors treat only
    // indices below it as live.
    m_shown = static_cast<int>(m_result->groups.size());
    for (std::size_t g = 0; g < m_result->groups.size(); ++g) {
        section(g);
        fill(g);
    }
    // Sections left over from a larger earlier result stay in the layout, hidden, and their bars
    // let go of the old result.
    for (std::size_t g = m_result->groups.size(); g < m_sections.size(); ++g) {
        if (m_sections[g].bars)
            m_sections[g].bars->clear();
        m_sections[g].box->hide();
    }
}

void ProjectResultView::clear() {
    for (Section& s : m_sections) {
        if (s.bars)
            s.bars->clear();
        s.box->hide();
    }
    // With m_shown at 0 every accessor returns null or false and no toggle reaches isOpen, which
    // reads through m_result, now null.
    m_shown = 0;
    m_result.reset();
}

bool ProjectResultView::isOpen(std::size_t g) const {
    const GroupResult& group = m_result->groups[g];
    return m_memory.isOpen(group.label, hasCheckWarnings(group.result));
}

// A section's header, and while it is open the group's messages, leftovers and bars.
void ProjectResultView::fill(std::size_t g) {
    Section& s = m_sections[g];
    const GroupResult& group = m_result->groups[g];
    s.label = group.label;
    // The header is set whether or not the section is open, so a closed section still shows the
    // group's summary line and warning mark.
    const bool open = isOpen(g);
    s.box->setHead(qs(groupResultHeader(group, m_unit)), open, hasCheckWarnings(group.result));
    s.box->show();
    // Closing drops the bars' contents but keeps the ResultBars widget for the next opening; the
    // messages and leftovers text are left as they were.
    if (!open) {
        if (s.bars)
            s.bars->clear();
        return;
    }
    showMessages(s.messages, {}, group.warnings, group.okText);
    const RemnantLines remnants = remnantLines(group.result, m_minRemnant, m_unit);
    QStringList lines{qs(remnants.title)};
    for (const std::string& line : remnants.lines)
        lines.append(qs(line));
    s.remnants->setText(lines.join(QLatin1Char('\n')));
    s.remnants->setVisible(!remnants.title.empty());
    // The bars' area is made when the section first opens: each holds a block of widgets for
    // measuring, and twenty of them styled at once held the window for a tenth of a second.
    if (!s.bars) {
        s.bars = new ResultBars(s.box->body());
        s.box->bodyLayout()->addWidget(s.bars);
        const int index = static_cast<int>(g);
        connect(s.bars, &ResultBars::saveBarRequested, this,
                [this, index](int bar) { emit saveBarRequested(index, bar); });
    }
    // The group's result shares the project's: nothing is copied.
    s.bars->setResult(std::shared_ptr<const MergeResult>(m_result, &group.result), m_unit, m_baseWidth,
                      m_zoom, true);
}

QToolButton* ProjectResultView::sectionHeader(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].box->header()
                                         : nullptr;
}

PaintedText* ProjectResultView::sectionTitle(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].box->title() : nullptr;
}

InlineMessage* ProjectResultView::sectionMessages(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].messages : nullptr;
}

QLabel* ProjectResultView::sectionRemnants(int group) const {
    return group >= 0 && group < m_shown ? m_sections[static_cast<std::size_t>(group)].remnants : nullptr;
}

ResultBars* ProjectResultView::sectionBars(int group) const {
    // Null for a closed section; for an open one fill has already built the bars.
    return sectionOpen(group) ? m_sections[static_cast<std::size_t>(group)].bars : nullptr;
}

bool ProjectResultView::sectionOpen(int group) const {
    return group >= 0 && group < m_shown && isOpen(static_cast<std::size_t>(group));
}

void ProjectResultView::setSectionOpen(int group, bool open) {
    if (group < 0 || group >= m_shown)
        return;
    // Stored under the group's label rather than its index, so the choice follows the group into
    // later results; fill then redraws the section in its new state.
    m_memory.set(m_sections[static_cast<std::size_t>(group)].label, open);
    fill(static_cast<std::size_t>(group));
}

} // namespace korvane
