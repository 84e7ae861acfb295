#pragma once
// One collapsible section of a project's groups, as the preview and the result show them: a
// header row (the chevron button and the group's title beside it, wrapping on a narrow window;
// a click on either opens or closes) above a body shown only while the section is open.

#include <QWidget>

#include <set>
#include <string>

class QToolButton;
class QVBoxLayout;

namespace korvane {

class PaintedText;

class GroupSection final : public QWidget {
    Q_OBJECT
public:
    GroupSection(const QString& objectName, QWidget* parent);
    Q_DISABLE_COPY_MOVE(GroupSection)

    QToolButton* header() const { return m_header; }
    PaintedText* title() const { return m_title; }
    // What the section shows while it is open.
    QWidget* body() const { return m_body; }
    QVBoxLayout* bodyLayout() const { return m_bodyLayout; }

    // The title, whether the section is open, and whether its group is flagged (errors or
    // differences found), said on the header whether open or not.
    void setHead(const QString& title, bool open, bool flagged);

signals:
    // The user opened or closed the section.
    void toggled(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_header;
    PaintedText* m_title;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_chevronOpen = false; // the header's chevron points down
};

// The sections the user opened or closed, by group label, kept from one plan or result to the
// next; a section never touched is open when its group asks for attention.
class SectionMemory {
public:
    bool isOpen(const std::string& label, bool asksAttention) const {
        return m_open.count(label) > 0 || (asksAttention && m_closed.count(label) == 0);
    }
    void set(const std::string& label, bool open) {
        (open ? m_open : m_closed).insert(label);
        (open ? m_closed : m_open).erase(label);
    }

private:
    std::set<std::string> m_open;
    std::set<std::string> m_closed;
};

} // namespace korvane
