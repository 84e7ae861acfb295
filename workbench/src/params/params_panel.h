#pragma once
// The parameters panel: kerf, bar name, display unit, stock bar, automatic and optimised
// distribution, micro-joints, the merge and save buttons, and the message boxes of the run and the saves.

#include <optional>

#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/plan/stock_list.h>
#include <core/units/units.h>
#include "kit/panel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class InlineMessage;
class NumberField;
class ProjectParams;
class StockList;

class ParamsPanel final : public Panel {
    Q_OBJECT
public:
    explicit ParamsPanel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ParamsPanel)

    ParamTexts texts() const;
    MergeParams params() const { return paramsFromTexts(texts()); }
    Unit unit() const;
    QString barNameText() const;
    // With "Plusieurs longueurs…" chosen, the stock list read (its valid rows as offers, the
    // numbers of the others); none otherwise.
    std::optional<StockRows> stockRows() const;
    StockList* stockList() const { return m_stockList; }
    // One group per profile and grade, and the code page of the older files.
    ProjectParams* project() const { return m_project; }
    bool groupByProfile() const;
    CodePageChoice codePage() const;

    void setKerfInvalid(bool invalid);
    void setStockRowsInvalid(const std::vector<int>& rows);
    void setMergeEnabled(bool enabled);
    void setDownload(bool enabled, const QString& label);

    InlineMessage* status() const { return m_status; }
    InlineMessage* saveMsg() const { return m_saveMsg; }
    NumberField* minRemnantField() const { return m_minRemnant; }

signals:
    void planParamChanged();   // kerf, stock length or distribution (optimised or not): the plan changes
    void resultParamChanged(); // micro-joints or bar name: only a merge result changes
    void unitChanged();
    void remnantParamChanged(); // the reusable leftovers' minimum: only their listing changes
    void codePageChanged();     // the files in a code page are read again
    void mergeRequested();
    void downloadRequested();
    void stockExportRequested();
    void stockImportRequested();

private:
    void onStockChosen();
    void followAutoSplit(bool on);
    bool multiStock() const;

    NumberField* m_kerf;
    QLineEdit* m_outname;
    QComboBox* m_unit;
    QComboBox* m_stockSel;
    QWidget* m_stockCustomWrap;
    NumberField* m_stockCustom;
    QWidget* m_stockListWrap;
    StockList* m_stockList;
    QCheckBox* m_autoSplit;
    QCheckBox* m_optimise;
    QCheckBox* m_tabEnable;
    QWidget* m_tabParams;
    NumberField* m_tabWidth;
    NumberField* m_minRemnant;
    ProjectParams* m_project;
    QPushButton* m_btnMerge;
    QPushButton* m_btnDownload;
    // The user's own distribution boxes, kept while the stock list forces them on (set exactly
    // while "Plusieurs longueurs…" is chosen).
    struct Boxes {
        bool autoSplit = false;
        bool optimise = false;
    };
    std::optional<Boxes> m_boxesBeforeList;
    InlineMessage* m_status;
    InlineMessage* m_saveMsg;
};

} // namespace korvane
