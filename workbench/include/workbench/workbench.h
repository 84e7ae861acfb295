#pragma once
// The whole content of the main window: one scrolling column of panels. It owns the working
// state (the file list, the current merge result) and wires the panels' requests to it.

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

#include <memory>

#include <core/merge/merge.h>
#include <core/merge/project.h>
#include <core/plan/file_entry.h>
#include <core/plan/plan.h>
#include <core/units/units.h>
#include <report/print_report.h>

namespace korvane {

class FileLoader;
class FilePanel;
class ParamsPanel;
class PlanSource;
class ProjectSource;
struct ProjectMergeOutcome;
struct ProjectPlan;
class PreviewPanel;
class ResultPanel;
class Services;

class Workbench final : public QScrollArea {
    Q_OBJECT
public:
    explicit Workbench(Services& services, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(Workbench)
    ~Workbench() override;

    // Adds piece files given by the picker or a drop (read off the window's thread); a folder
    // stands for every piece file inside it (walked off the window's thread too).
    void handleFiles(const QStringList& paths);
    // "Ajouter un dossier…": the folder picker, then the folder's piece files.
    void addFolder();
    void renderList();
    void renderPreview();
    void renderResult();
    void moveFile(int from, int to);
    void removeFile(int index);
    void resetResult();
    void onParamChange();
    // The merge run started by "Fusionner": it runs on another thread (after the optimiser's
    // plan when that is still worked out) and its outcome is shown when it ends.
    void mergeRun();

    MergeParams getParams() const;
    Unit unit() const;
    bool isImp() const { return korvane::isImp(unit()); }

    const std::vector<FileEntry>& files() const { return m_files; }
    int nextId() const;
    const std::optional<MergeResult>& result() const { return m_result; }
    // The result of a project merge (one group per profile and grade); null otherwise.
    const ProjectResult* projectResult() const { return m_projectResult.get(); }
    // The last printed report, kept (never shown on screen) until the next print: a one-profile
    // result's or a project's.
    const std::optional<PrintReportContent>& printReport() const { return m_printReport; }
    const std::optional<PrintProjectContent>& printProject() const { return m_printProject; }

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Where piece files are read (tests give it a reader of their own).
    FileLoader* loader() const { return m_loader; }
    // The native services (saves and dialogs) the window works with.
    Services& services() const { return m_services; }
    FilePanel* filePanel() const { return m_filePanel; }
    ParamsPanel* paramsPanel() const { return m_paramsPanel; }
    PreviewPanel* previewPanel() const { return m_previewPanel; }
    ResultPanel* resultPanel() const { return m_resultPanel; }
    // The plan the preview shows and the merge run writes.
    PlanSource* planSource() const { return m_planSource; }
    // With one group per profile and grade: the project's plan the preview shows.
    ProjectSource* projectSource() const { return m_projectSource; }
    const QTimer& resizeTimer() const { return m_resizeTimer; }
    // Shows "Optimisation en cours…" over a project's first-fit plan once the worker takes long.
    const QTimer& optimisingNotice() const { return m_optimisingNotice; }

signals:
    // What was redrawn or discarded, for whoever watches the window (tests, measurements).
    void listRendered();
    void previewRendered();
    void resultRendered();
    void resultDiscarded();
    // A merge run's outcome is shown (the result, or its error).
    void mergeFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void appendBatch(const std::vector<FileEntry>& entries);
    void commitQuantity(int index, int entryId, std::int64_t qty);
    void onUnitChanged();
    // The files in a code page read again in the run's code page; true when any changed.
    bool applyRunCodePage();
    void onCodePageChanged();
    void showGroupHint();
    void onResized();
    void holdFocusPlace();
    void keepFocusPlace();
    void showPlanView();
    void showProjectView();
    void projectMergeRun();
    void startProjectMerge(const ProjectPlan& plan);
    void showProjectMergeOutcome(ProjectMergeOutcome outcome);
    void startMerge(std::optional<Plan> plan);
    void showMergeOutcome(MergeOutcome outcome);
    void saveResultFiles();
    void saveBar(int barIndex);
    void saveCsvReport();
    void exportPurchaseList();
    void exportRemnants();
    void saveGroupBar(int group, int bar);
    bool hasResult() const { return m_result || m_projectResult; }
    void printResultReport();
    void exportStockList();
    void importStockList();
    void importStockListFrom(const QString& path);

    Services& m_services;
    std::vector<FileEntry> m_files;
    std::optional<MergeResult> m_result;
    std::shared_ptr<const ProjectResult> m_projectResult;
    std::optional<PrintReportContent> m_printReport;
    std::optional<PrintProjectContent> m_printProject;
    Clock m_clock;
    int m_dropSerial = 0; // the latest drop or choice: only its ignored files and problems show
    QTimer m_resizeTimer;
    QTimer m_optimisingNotice;
    bool m_optimisingNoticeDue = false; // the project's worker has taken long: the notice shows
    FileLoader* m_loader;
    QWidget* m_column;
    FilePanel* m_filePanel;
    PreviewPanel* m_previewPanel;
    ParamsPanel* m_paramsPanel;
    ResultPanel* m_resultPanel;
    PlanSource* m_planSource;
    ProjectSource* m_projectSource;
    int m_mergeGeneration = 0;   // changes with every discarded result
    bool m_mergeWaiting = false; // a run waits for the optimiser's plan
    // The control with keyboard focus and its place in the view, kept while the page is
    // laid out after a change of the preview.
    QPointer<QWidget> m_heldFocus;
    int m_heldY = 0;
    int m_heldValue = 0; // the page's scroll position as last held
    int m_holdTurns = 0;
    QTimer m_holdEnd;
};

} // namespace korvane
