/*
 * Builds the project-wide parameter panel: a group-by-profile check box and a code page choice,
 * placed in a flow layout so that they wrap in a narrow window. Each choice item carries its own
 * text as its data, and codePage() turns the current data back into a CodePageChoice. Each
 * control's change goes out as a signal without payload, so listeners read the getters again.
 */
#include "params/project_params.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <report/project_preview.h>
#include "kit/check_box.h"
#include "kit/choice_box.h"
#include "kit/flow_layout.h"

namespace korvane {
namespace {

constexpr int FIELD_WIDTH = 160;

// The values of the choice, as korvane-merge's --encoding takes them.
constexpr const char* CODE_PAGES[] = {"automatique", "windows-1252", "windows-1251", "windows-1250"};

} // namespace

ProjectParams::ProjectParams(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("projectParams"));
    auto* flow = new FlowLayout(this, 12, 12);
    flow->setContentsMargins(0, 14, 0, 0);

    m_codePage = new ChoiceBox(FIELD_WIDTH);
    m_codePage->setObjectName(QStringLiteral("codePage"));
    // Text and data are the same string, so codePage() looks up exactly the name shown in the box.
    for (const char* value : CODE_PAGES)
        m_codePage->addItem(QString::fromUtf8(value), QString::fromUtf8(value));
    auto* codePageWrap = new QWidget(this);
    auto* codePageLayout = new QVBoxLayout(codePageWrap);
    codePageLayout->setContentsMargins(0, 0, 0, 0);
    codePageLayout->setSpacing(5);
    const QString codePageLabel = QStringLiteral("Encodage des anciens fichiers");
    auto* label = new QLabel(codePageLabel, codePageWrap);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(m_codePage);
    // The box was made without a parent; it is moved into the wrapper so that the vertical layout
    // holds it under its label.
    m_codePage->setParent(codePageWrap);
    m_codePage->setAccessibleName(codePageLabel);
    codePageLayout->addWidget(label);
    codePageLayout->addWidget(m_codePage);

    // The box stands on the field's baseline, as the distribution boxes do beside theirs.
    auto* groupWrap = new QWidget(this);
    auto* groupLayout = new QVBoxLayout(groupWrap);
    groupLayout->setContentsMargins(0, 0, 0, 8);
    groupLayout->addStretch(1);
    m_groupByProfile =
        new CheckBox(QString::fromUtf8(GROUP_MODE_LABEL.data(), GROUP_MODE_LABEL.size()), groupWrap);
    m_groupByProfile->setObjectName(QStringLiteral("groupByProfile"));
    groupLayout->addWidget(m_groupByProfile);

    // Flow order puts the check box first and the code page field after it.
    flow->addWidget(groupWrap);
    flow->addWidget(codePageWrap);

    connect(m_groupByProfile, &QCheckBox::toggled, this, &ProjectParams::groupModeChanged);
    connect(m_codePage, &QComboBox::currentIndexChanged, this, &ProjectParams::codePageChanged);
}

bool ProjectParams::groupByProfile() const {
    return m_groupByProfile->isChecked();
}

CodePageChoice ProjectParams::codePage() const {
    CodePageChoice choice;
    // The lookup is by the CODE_PAGES name stored as item data; the result is whatever
    // codePageChoiceNamed writes into the default-constructed choice.
    codePageChoiceNamed(m_codePage->currentData().toString().toStdString(), choice);
    return choice;
}

} // namespace korvane
