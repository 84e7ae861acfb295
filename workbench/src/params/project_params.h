#pragma once
// The parameters of a whole project: one group per profile and grade, and the code page the
// older piece files (not UTF-8) are read in.

#include <QWidget>

#include <core/plan/file_entry.h>

class QCheckBox;
class QComboBox;

namespace korvane {

class ProjectParams final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectParams(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ProjectParams)

    bool groupByProfile() const;
    // The code page chosen for the files that are not UTF-8; none: "automatique".
    CodePageChoice codePage() const;

    QCheckBox* groupBox() const { return m_groupByProfile; }
    QComboBox* codePageBox() const { return m_codePage; }

signals:
    void groupModeChanged();
    void codePageChanged();

private:
    QCheckBox* m_groupByProfile;
    QComboBox* m_codePage;
};

} // namespace korvane
