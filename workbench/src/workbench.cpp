#include <workbench/workbench.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>
#include <string_view>

#include <core/error.h>
#include <core/merge/leftovers.h>
#include <core/merge/project.h>
#include <report/csv_report.h>
#include <report/purchase.h>
#include <workbench/services.h>
#include "drawing/drawing.h"
#include "file_list/drop_zone.h"
#include "file_list/file_loader.h"
#include "file_list/file_panel.h"
#include "kit/inline_message.h"
#include "kit/style.h"
#include "kit/window_style.h"
#include "params/params_panel.h"
#include "params/stock_list.h"
#include "plan_source.h"
#include "preview/preview_panel.h"
#include "print/print_report.h"
#include "project_source.h"
#include "result/result_panel.h"
#include "save_flow.h"

namespace korvane {
namespace {

constexpr int COLUMN_MAX_WIDTH = 860;
constexpr int NARROW_WIDTH = 600; // at most this wide, list rows put their buttons underneath
constexpr int RESIZE_DELAY_MS = 150;
constexpr int OPTIMISING_NOTICE_DELAY_MS = 250; // a project's planning on the worker says so after
constexpr int HOLD_TURNS = 10; // event-loop turns the focused control's place is kept at most

const QString DOWNLOAD_ONE = QStringLiteral("Enregistrer le .nc1");
const QString FOLDER_TITLE = QStringLiteral("Ajouter un dossier de fichiers .nc1");
const std::string NO_PRINTER_TEXT = "Aucune imprimante installée : le rapport s'enregistre en PDF.";

// Whether the readable pieces name two profiles or more (exact texts), which the one-profile
// plan refuses.
bool severalProfiles(const std::vector<FileEntry>& files) {
    std::string_view first;
    bool seen = false;
    for (const FileEntry& f : files) {
        if (!f.parsed)
            continue;
        if (!seen) {
            first = f.parsed->profile;
            seen = true;
        } else if (f.parsed->profile != first) {
            return true;
        }
    }
    return false;
}

QLabel* plainLabel(const QString& id, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(id);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

Workbench::Workbench(Services& services, QWidget* parent)
    : QScrollArea(parent)
    , m_services(services)
    , m_clock([] { return std::chrono::system_clock::now(); }) {
    // The window's look beyond its style sheet: the keyboard focus ring, the number fields' arrows.
    useWindowStyle();
    setObjectName(QStringLiteral("workbench"));
    setWindowTitle(QStringLiteral("Korvane — Nesting Barre"));
    setLocale(QLocale(QLocale::French, QLocale::Canada));
    setPalette(darkPalette());
    QToolTip::setPalette(darkPalette());
    setFont(themeFont(13));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("workbenchPage"));
    page->setAutoFillBackground(true);
    auto* pageLayout = new QHBoxLayout(page);
    // 32 px above and below the column, 20 px at the sides, plus the last panel's 16 px.
    pageLayout->setContentsMargins(20, 32, 20, 32 + 16);
    pageLayout->setSpacing(0);
    m_column = new QWidget(page);
    m_column->setObjectName(QStringLiteral("workbenchColumn"));
    m_column->setMaximumWidth(COLUMN_MAX_WIDTH);
    pageLayout->addStretch(1);
    pageLayout->addWidget(m_column, 1000);
    pageLayout->addStretch(1);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QWidget(m_column);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 24 - 16);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(
        plainLabel(QStringLiteral("heading"), QStringLiteral("Korvane → Barre nesting"), header));
    headerLayout->addWidget(plainLabel(
        QStringLiteral("subline"),
        QStringLiteral(
            "Glissez vos fichiers .nc1 (même profilé). L'ordre de la liste = l'ordre de découpe sur la "
            "barre, sauf en répartition automatique."),
        header));
    column->addWidget(header);

    m_filePanel = new FilePanel(m_column);
    m_previewPanel = new PreviewPanel(m_column);
    m_paramsPanel = new ParamsPanel(m_column);
    m_resultPanel = new ResultPanel(m_column);
    column->addWidget(m_filePanel);
    column->addWidget(m_previewPanel);
    column->addWidget(m_paramsPanel);
    column->addWidget(m_resultPanel);
    column->addStretch(1);
    setWidget(page);

    // One style sheet for the panels and their controls. The file list's rows, possibly
    // hundreds, are painted from the same colours instead: a style sheet over them made a
    // drop of 200 files take several times longer to show.
    const QString sheet = korvane::styleSheet(fonts());
    const QWidgetList styled{header,
                             m_filePanel->dropZone(),
                             m_filePanel->folderRow(),
                             m_filePanel->folderMsg(),
                             m_previewPanel,
                             m_paramsPanel,
                             m_resultPanel,
                             verticalScrollBar()};
    for (QWidget* w : styled)
        w->setStyleSheet(sheet);

    WindowStyle::ringControlsOf(m_column);
    m_loader = new FileLoader(this);
    m_planSource = new PlanSource(this);
    m_projectSource = new ProjectSource(this);

    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(RESIZE_DELAY_MS);
    m_optimisingNotice.setSingleShot(true);
    m_optimisingNotice.setInterval(OPTIMISING_NOTICE_DELAY_MS);
    connect(&m_optimisingNotice, &QTimer::timeout, this, [this] {
        m_optimisingNoticeDue = true;
        showProjectView();
    });
    m_holdEnd.setSingleShot(true);
    m_holdEnd.setInterval(0);
    connect(&m_holdEnd, &QTimer::timeout, this, [this] {
        // The page's layout runs over a few turns, the inner panels before the page.
        keepFocusPlace();
        if (++m_holdTurns < HOLD_TURNS) {
            m_holdEnd.start();
            return;
        }
        m_heldFocus = nullptr;
    });

    connect(m_loader, &FileLoader::batchReady, this, &Workbench::appendBatch);
    connect(m_filePanel, &FilePanel::filesChosen, this, &Workbench::handleFiles);
    connect(m_filePanel, &FilePanel::folderRequested, this, &Workbench::addFolder);
    connect(m_paramsPanel, &ParamsPanel::codePageChanged, this, &Workbench::onCodePageChanged);
    connect(m_filePanel, &FilePanel::moveRequested, this, &Workbench::moveFile);
    connect(m_filePanel, &FilePanel::removeRequested, this, &Workbench::removeFile);
    connect(m_filePanel, &FilePanel::quantityCommitted, this, &Workbench::commitQuantity);
    connect(m_paramsPanel, &ParamsPanel::planParamChanged, this, &Workbench::onParamChange);
    connect(m_paramsPanel, &ParamsPanel::resultParamChanged, this, &Workbench::resetResult);
    connect(m_paramsPanel, &ParamsPanel::unitChanged, this, &Workbench::onUnitChanged);
    connect(m_paramsPanel, &ParamsPanel::mergeRequested, this, &Workbench::mergeRun);
    connect(m_paramsPanel, &ParamsPanel::downloadRequested, this, &Workbench::saveResultFiles);
    connect(m_resultPanel, &ResultPanel::zoomChanged, this, &Workbench::renderResult);
    connect(m_resultPanel, &ResultPanel::csvRequested, this, &Workbench::saveCsvReport);
    connect(m_paramsPanel, &ParamsPanel::stockExportRequested, this, &Workbench::exportStockList);
    connect(m_paramsPanel, &ParamsPanel::stockImportRequested, this, &Workbench::importStockList);
    connect(m_resultPanel, &ResultPanel::printRequested, this, &Workbench::printResultReport);
    connect(m_resultPanel, &ResultPanel::saveBarRequested, this, &Workbench::saveBar);
    connect(m_resultPanel, &ResultPanel::groupBarSaveRequested, this, &Workbench::saveGroupBar);
    connect(m_resultPanel, &ResultPanel::purchaseRequested, this, &Workbench::exportPurchaseList);
    connect(m_resultPanel, &ResultPanel::remnantsRequested, this, &Workbench::exportRemnants);
    connect(m_paramsPanel, &ParamsPanel::remnantParamChanged, this, &Workbench::renderResult);
    connect(&m_resizeTimer, &QTimer::timeout, this, &Workbench::onResized);
    connect(m_planSource, &PlanSource::viewChanged, this, &Workbench::showPlanView);
    connect(m_projectSource, &ProjectSource::viewChanged, this, &Workbench::showProjectView);
    // The column's scroll bar coming or going narrows the drawings' area as a resize would.
    connect(m_previewPanel, &PreviewPanel::barsWidthChanged, &m_resizeTimer, qOverload<>(&QTimer::start));
    connect(m_resultPanel, &ResultPanel::barsWidthChanged, &m_resizeTimer, qOverload<>(&QTimer::start));
}

Workbench::~Workbench() = default;

// A redraw of the preview changes its height, and everything below it moves: the control
// with keyboard focus (a field being typed in, a box just ticked) keeps its place on screen,
// the page scrolling by as much as the control moved, until the next turn of the event loop
// has laid the page out.
void Workbench::holdFocusPlace() {
    QWidget* focus = QApplication::focusWidget();
    if (m_heldFocus && m_heldFocus == focus)
        return; // already held, from its place before the first of these changes
    m_heldFocus = nullptr;
    // The parameters are what change the preview, and they stand below it.
    if (!focus || !m_paramsPanel->isAncestorOf(focus) || !focus->isVisible())
        return;
    const int y = focus->mapTo(viewport(), QPoint(0, 0)).y();
    if (y + focus->height() <= 0 || y >= viewport()->height())
        return; // out of view: nothing to keep
    m_heldFocus = focus;
    m_heldY = y;
    m_heldValue = verticalScrollBar()->value();
    m_holdTurns = 0;
    m_holdEnd.start();
}

void Workbench::keepFocusPlace() {
    if (!m_heldFocus || !m_heldFocus->isVisible())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolled meanwhile by the user (not by a shorter page): the page stays where they put it.
    if (bar->value() != m_heldValue && bar->value() != bar->maximum()) {
        m_heldFocus = nullptr;
        return;
    }
    const int moved = m_heldFocus->mapTo(viewport(), QPoint(0, 0)).y() - m_heldY;
    if (moved != 0)
        bar->setValue(bar->value() + moved);
    m_heldValue = bar->value();
}

// The page's resize (its content grew or shrank) comes here after the scroll area has taken
// its new range.
bool Workbench::eventFilter(QObject* watched, QEvent* event) {
    const bool done = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::Resize)
        keepFocusPlace();
    return done;
}

int Workbench::nextId() const {
    return m_loader->nextId();
}

MergeParams Workbench::getParams() const {
    return m_paramsPanel->params();
}

Unit Workbench::unit() const {
    return m_paramsPanel->unit();
}

void Workbench::handleFiles(const QStringList& paths) {
    // Each drop or choice replaces the lines about the files it left out.
    const int serial = ++m_dropSerial;
    m_filePanel->showFolderProblems({});
    if (!holdsFolder(paths)) {
        QStringList ignored;
        m_loader->load(paths, &ignored);
        m_filePanel->showIgnoredFiles(ignored);
        return;
    }
    // A project folder may hold thousands of files, or a link back into itself: it is walked
    // off the window's thread, and its files are read as a batch of their own once it is done.
    m_filePanel->showIgnoredFiles({});
    QtConcurrent::run([paths] {
        return expandFolders(paths);
    }).then(this, [this, serial](DroppedPaths dropped) {
        QStringList ignored = dropped.ignored;
        m_loader->load(dropped.files, &ignored);
        if (serial != m_dropSerial)
            return;
        m_filePanel->showIgnoredFiles(ignored);
        m_filePanel->showFolderProblems(dropped.problems);
    });
}

void Workbench::addFolder() {
    m_services.pickFolder(FOLDER_TITLE, this, [this](const std::optional<QString>& path) {
        if (path && !path->isEmpty())
            handleFiles({*path});
    });
}

void Workbench::appendBatch(const std::vector<FileEntry>& entries) {
    m_files.insert(m_files.end(), entries.begin(), entries.end());
    // The run's code page is told from all its files: a new batch may change it.
    applyRunCodePage();
    renderList();
    resetResult();
}

bool Workbench::applyRunCodePage() {
    return applyCodePage(m_files, m_paramsPanel->codePage());
}

void Workbench::onCodePageChanged() {
    const CodePageChoice choice = m_paramsPanel->codePage();
    m_loader->setCodePage(choice);
    applyCodePage(m_files, choice);
    renderList();
    resetResult();
}

// The hint towards the project mode, under the plan's refusal of several profiles.
void Workbench::showGroupHint() {
    m_previewPanel->setGroupHint(!m_paramsPanel->groupByProfile() && severalProfiles(m_files));
}

void Workbench::renderList() {
    m_filePanel->renderList(m_files, unit());
    m_paramsPanel->setMergeEnabled(!m_files.empty());
    emit listRendered();
    renderPreview();
}

void Workbench::renderPreview() {
    holdFocusPlace();
    // The list's rows are marked as they are typed, with or without piece files.
    const std::optional<StockRows> stock = m_paramsPanel->stockRows();
    m_paramsPanel->setStockRowsInvalid(stock ? stock->invalidRows : std::vector<int>{});
    if (m_files.empty()) {
        m_planSource->clear();
        m_projectSource->clear();
        m_optimisingNotice.stop();
        m_optimisingNoticeDue = false;
        m_previewPanel->hide();
        emit previewRendered();
        return;
    }
    m_previewPanel->show();
    const MergeParams params = getParams();
    if (m_paramsPanel->groupByProfile()) {
        m_paramsPanel->setKerfInvalid(kerfInvalid(params));
        m_planSource->clear();
        m_projectSource->update(m_files, params, unit(), stock);
        m_previewPanel->setGroupHint(false);
        showProjectView();
        return;
    }
    m_projectSource->clear();
    m_optimisingNotice.stop();
    m_optimisingNoticeDue = false;
    const PlanSource::View& view = m_planSource->update(m_files, params, unit(), stock);
    m_paramsPanel->setKerfInvalid(kerfInvalid(params));
    m_previewPanel->showPlan(view.plan, m_files, unit(), view.okText);
    showGroupHint();
    emit previewRendered();
}

// The project's plan, first fit's meanwhile or the worker's once done.
void Workbench::showProjectView() {
    holdFocusPlace();
    if (m_files.empty() || !m_paramsPanel->groupByProfile())
        return;
    const ProjectSource::View& view = m_projectSource->view();
    // The worker's plan usually comes within a keystroke or two: first fit's groups show
    // without a word, and the notice only once the worker has taken a while, so that the
    // sections do not jump down and up at every keystroke.
    if (!view.pending) {
        m_optimisingNotice.stop();
        m_optimisingNoticeDue = false;
    } else if (!m_optimisingNoticeDue && !m_optimisingNotice.isActive()) {
        m_optimisingNotice.start();
    }
    m_previewPanel->showProject(view.plan, m_files.size(), unit(),
                                view.pending && m_optimisingNoticeDue ? OPTIMISING_TEXT : "");
    emit previewRendered();
    if (m_mergeWaiting && !view.pending)
        startProjectMerge(view.plan);
}

// The optimiser's plan, done on the worker, replaces first fit's in the preview.
void Workbench::showPlanView() {
    if (m_files.empty() || m_paramsPanel->groupByProfile())
        return;
    const PlanSource::View& view = m_planSource->view();
    holdFocusPlace();
    m_previewPanel->showPlan(view.plan, m_files, unit(), view.okText);
    emit previewRendered();
    if (m_mergeWaiting && !view.pending)
        startMerge(view.plan);
}

void Workbench::renderResult() {
    if (!hasResult()) {
        m_resultPanel->hide();
        emit resultRendered();
        return;
    }
    m_resultPanel->show();
    // The leftovers follow the field as it is typed; the bars stay as merged.
    const double minRemnant = getParams().minRemnant;
    if (m_projectResult)
        m_resultPanel->showProject(m_projectResult, unit(), minRemnant);
    else
        m_resultPanel->showResult(*m_result, unit(), minRemnant);
    emit resultRendered();
}

void Workbench::moveFile(int from, int to) {
    const int count = static_cast<int>(m_files.size());
    if (to < 0 || to >= count || from == to || from < 0 || from >= count)
        return;
    FileEntry moved = std::move(m_files[static_cast<std::size_t>(from)]);
    m_files.erase(m_files.begin() + from);
    m_files.insert(m_files.begin() + to, std::move(moved));
    m_filePanel->showIgnoredFiles({});
    m_filePanel->showFolderProblems({});
    renderList();
    resetResult();
}

void Workbench::removeFile(int index) {
    if (index < 0 || index >= static_cast<int>(m_files.size()))
        return;
    m_files.erase(m_files.begin() + index);
    applyRunCodePage();
    m_filePanel->showIgnoredFiles({});
    m_filePanel->showFolderProblems({});
    renderList();
    resetResult();
}

void Workbench::commitQuantity(int index, int entryId, std::int64_t qty) {
    // The row may have been rebuilt for another entry meanwhile (a focus loss while the list
    // changes): the quantity belongs to the entry it was typed for.
    if (index < 0 || index >= static_cast<int>(m_files.size()) ||
        m_files[static_cast<std::size_t>(index)].id != entryId)
        return;
    m_files[static_cast<std::size_t>(index)].qty = qty;
    resetResult();
    renderPreview();
}

void Workbench::resetResult() {
    // A run under way no longer shows its outcome.
    ++m_mergeGeneration;
    m_mergeWaiting = false;
    m_resultPanel->clearResult();
    m_result.reset();
    m_projectResult.reset();
    m_paramsPanel->setDownload(false, DOWNLOAD_ONE);
    m_paramsPanel->saveMsg()->clear();
    m_resultPanel->hide();
    m_paramsPanel->status()->clear();
    emit resultDiscarded();
}

void Workbench::onParamChange() {
    resetResult();
    renderPreview();
}

void Workbench::onUnitChanged() {
    renderList();
    renderResult();
}

void Workbench::mergeRun() {
    if (m_paramsPanel->groupByProfile()) {
        projectMergeRun();
        return;
    }
    resetResult();
    const MergeParams params = getParams();
    m_paramsPanel->setKerfInvalid(kerfInvalid(params));
    // The optimised distribution, or the one over the stock list, is not computed again:
    // the run writes the bars shown, once the worker has them.
    const std::optional<StockRows> stock = m_paramsPanel->stockRows();
    if (!params.optimise && !stock) {
        startMerge(std::nullopt);
        return;
    }
    const PlanSource::View& view = m_planSource->update(m_files, params, unit(), stock);
    if (view.pending)
        m_mergeWaiting = true; // goes on in showPlanView
    else
        startMerge(view.plan);
}

// The run itself goes to another thread with copies of all it reads; its outcome is shown
// unless the result was discarded meanwhile (an edit, another run).
void Workbench::startMerge(std::optional<Plan> plan) {
    m_mergeWaiting = false;
    const int run = m_mergeGeneration;
    auto* watcher = new QFutureWatcher<MergeOutcome>(this);
    connect(watcher, &QFutureWatcher<MergeOutcome>::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run == m_mergeGeneration)
            showMergeOutcome(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run([files = m_files, plan = std::move(plan), params = getParams(),
                                          barName = m_paramsPanel->barNameText().toStdString(), unit = unit(),
                                          clock = m_clock]() {
        try {
            return plan ? runMerge(*plan, files, barName, unit, clock)
                        : runMerge(files, params, barName, unit, clock);
        } catch (const std::exception& e) {
            // The run reports its failures in its outcome; anything else still ends as one error.
            MergeOutcome outcome;
            outcome.error = e.what();
            return outcome;
        }
    }));
}

void Workbench::showMergeOutcome(MergeOutcome outcome) {
    if (!outcome.ok()) {
        m_result.reset();
        showMessages(m_paramsPanel->status(), {outcome.error}, {});
        m_paramsPanel->setDownload(false, DOWNLOAD_ONE);
        m_resultPanel->clearResult();
        m_resultPanel->hide();
        emit mergeFinished();
        return;
    }
    m_result = std::move(outcome.result);
    showMessages(m_paramsPanel->status(), {}, outcome.warnings, outcome.okText);
    const auto bars = m_result->bars.size();
    m_paramsPanel->setDownload(true,
                               bars > 1 ? QStringLiteral("Enregistrer les %1 .nc1").arg(bars) : DOWNLOAD_ONE);
    renderResult();
    emit mergeFinished();
}

// Every group merged, written and read back, or one error and nothing at all. The run writes
// the plan shown, once the worker has it, and goes to another thread as the one-profile run.
void Workbench::projectMergeRun() {
    resetResult();
    const MergeParams params = getParams();
    m_paramsPanel->setKerfInvalid(kerfInvalid(params));
    const ProjectSource::View& view =
        m_projectSource->update(m_files, params, unit(), m_paramsPanel->stockRows());
    if (view.pending)
        m_mergeWaiting = true; // goes on in showProjectView
    else
        startProjectMerge(view.plan);
}

// The run with copies of all it reads; its outcome is shown unless the result was discarded
// meanwhile (an edit, another run).
void Workbench::startProjectMerge(const ProjectPlan& plan) {
    m_mergeWaiting = false;
    const int run = m_mergeGeneration;
    auto* watcher = new QFutureWatcher<ProjectMergeOutcome>(this);
    connect(watcher, &QFutureWatcher<ProjectMergeOutcome>::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run == m_mergeGeneration)
            showProjectMergeOutcome(watcher->future().takeResult());
    });
    watcher->setFuture(
        QtConcurrent::run([files = m_files, plan, barName = m_paramsPanel->barNameText().toStdString(),
                           unit = unit(), clock = m_clock]() {
            try {
                return runProjectMerge(plan, files, barName, unit, clock);
            } catch (const std::exception& e) {
                ProjectMergeOutcome outcome;
                outcome.error = e.what();
                return outcome;
            }
        }));
}

void Workbench::showProjectMergeOutcome(ProjectMergeOutcome outcome) {
    if (!outcome.ok()) {
        showMessages(m_paramsPanel->status(), {outcome.error}, {});
        emit mergeFinished();
        return;
    }
    showMessages(m_paramsPanel->status(), {}, outcome.warnings, outcome.okText);
    m_projectResult = std::make_shared<const ProjectResult>(std::move(*outcome.result));
    std::size_t bars = 0;
    for (const GroupResult& group : m_projectResult->groups)
        bars += group.result.bars.size();
    m_paramsPanel->setDownload(true,
                               bars > 1 ? QStringLiteral("Enregistrer les %1 .nc1").arg(bars) : DOWNLOAD_ONE);
    renderResult();
    emit mergeFinished();
}

// Every save takes its names and texts from the result as it is when the button is pressed;
// the outcome goes to saveMsg whenever it arrives, even if the result was discarded meanwhile.
void Workbench::saveResultFiles() {
    if (m_projectResult) {
        // Each group into its own sub-folder of the folder chosen, even a single bar.
        std::vector<FolderToSave> groups;
        groups.reserve(m_projectResult->groups.size());
        for (const GroupResult& group : m_projectResult->groups) {
            FolderToSave& folder = groups.emplace_back();
            folder.subFolder = QString::fromStdString(group.folder);
            for (const MergedBar& bar : group.result.bars)
                folder.files.push_back({QString::fromStdString(bar.fileName), bar.text, bar.encoding});
        }
        saveGroups(m_services, this, std::move(groups), saveFeedback(m_paramsPanel->saveMsg()));
        return;
    }
    if (!m_result)
        return;
    const auto& bars = m_result->bars;
    if (bars.size() == 1) {
        saveBar(0);
        return;
    }
    std::vector<FileToSave> files;
    files.reserve(bars.size());
    for (const MergedBar& bar : bars)
        files.push_back({QString::fromStdString(bar.fileName), bar.text, bar.encoding});
    saveMany(m_services, this, std::move(files), saveFeedback(m_paramsPanel->saveMsg()));
}

void Workbench::saveBar(int barIndex) {
    if (!m_result || barIndex < 0 || barIndex >= static_cast<int>(m_result->bars.size()))
        return;
    const MergedBar& bar = m_result->bars[static_cast<std::size_t>(barIndex)];
    saveOne(m_services, this, QString::fromStdString(bar.fileName), bar.text, QStringLiteral("Fichier DSTV"),
            QStringLiteral("nc1"), saveFeedback(m_paramsPanel->saveMsg()), bar.encoding);
}

void Workbench::saveGroupBar(int group, int barIndex) {
    if (!m_projectResult || group < 0 || group >= static_cast<int>(m_projectResult->groups.size()))
        return;
    const MergeResult& result = m_projectResult->groups[static_cast<std::size_t>(group)].result;
    if (barIndex < 0 || barIndex >= static_cast<int>(result.bars.size()))
        return;
    const MergedBar& bar = result.bars[static_cast<std::size_t>(barIndex)];
    saveOne(m_services, this, QString::fromStdString(bar.fileName), bar.text, QStringLiteral("Fichier DSTV"),
            QStringLiteral("nc1"), saveFeedback(m_paramsPanel->saveMsg()), bar.encoding);
}

void Workbench::saveCsvReport() {
    if (m_projectResult) {
        saveOne(m_services, this, QString::fromStdString(csvReportName(m_projectResult->date)),
                csvReport(*m_projectResult), QStringLiteral("Rapport CSV"), QStringLiteral("csv"),
                saveFeedback(m_paramsPanel->saveMsg()));
        return;
    }
    if (!m_result)
        return;
    saveOne(m_services, this, QString::fromStdString(csvReportName(m_result->date)), csvReport(*m_result),
            QStringLiteral("Rapport CSV"), QStringLiteral("csv"), saveFeedback(m_paramsPanel->saveMsg()));
}

void Workbench::exportPurchaseList() {
    if (!hasResult())
        return;
    const PurchaseList list = m_projectResult ? purchaseList(*m_projectResult) : purchaseList(*m_result);
    const auto date = m_projectResult ? m_projectResult->date : m_result->date;
    saveOne(m_services, this, QString::fromStdString(purchaseListName(date)), purchaseCsv(list),
            QStringLiteral("Liste d'achat (CSV)"), QStringLiteral("csv"),
            saveFeedback(m_resultPanel->exportMsg()));
}

// The leftovers at least as long as the field asks, as a stock list the next job imports.
void Workbench::exportRemnants() {
    const double minRemnant = getParams().minRemnant;
    if (!hasResult() || !(minRemnant > 0))
        return;
    RemnantRows rows;
    if (m_projectResult) {
        for (const GroupResult& group : m_projectResult->groups)
            addRemnantRows(rows, group.profile, reusableLeftovers(group.result, minRemnant));
    } else if (!m_result->bars.empty() && !m_result->bars.front().items.empty()) {
        // One profile: the pieces' own, which the leftovers are steel of.
        const auto& src = m_result->bars.front().items.front().src;
        addRemnantRows(rows, src ? src->profile : std::string(), reusableLeftovers(*m_result, minRemnant));
    }
    if (rows.rows.empty()) {
        showMessages(m_resultPanel->exportMsg(), {}, {"Aucune chute réutilisable à exporter."});
        return;
    }
    const auto date = m_projectResult ? m_projectResult->date : m_result->date;
    saveOne(m_services, this, QString::fromStdString(remnantListName(date)),
            stockListCsv(rows.rows, rows.profiles), QStringLiteral("Liste de longueurs (CSV)"),
            QStringLiteral("csv"), saveFeedback(m_resultPanel->exportMsg()));
}

void Workbench::exportStockList() {
    saveOne(m_services, this, QStringLiteral("longueurs_en_stock.csv"),
            stockListCsv(m_paramsPanel->stockList()->rows(), m_paramsPanel->stockList()->profiles()),
            QStringLiteral("Liste de longueurs (CSV)"), QStringLiteral("csv"),
            saveFeedback(m_paramsPanel->stockList()->message()));
}

void Workbench::importStockList() {
    m_services.openFileDialog(QStringLiteral("Importer une liste de longueurs"),
                              QStringLiteral("Liste de longueurs (CSV)"), QStringLiteral("csv"), this,
                              [this](const std::optional<QString>& path) {
                                  if (path && !path->isEmpty())
                                      importStockListFrom(*path);
                              });
}

// A stock list file is a few hundred bytes; anything far larger is not one, and is not read
// into memory whole.
constexpr qint64 MAX_STOCK_LIST_BYTES = 1 << 20;

void Workbench::importStockListFrom(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    std::optional<std::string> error;
    StockListFile list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Impossible de lire « %1 » : %2").arg(name, file.errorString()).toStdString();
    } else if (file.size() > MAX_STOCK_LIST_BYTES) {
        error = QStringLiteral("Fichier illisible : « %1 » n'est pas une liste de longueurs (CSV).")
                    .arg(name)
                    .toStdString();
    } else {
        const QByteArray bytes = file.readAll();
        list = readStockListCsv(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                name.toStdString());
        error = list.error;
    }
    InlineMessage* message = m_paramsPanel->stockList()->message();
    if (error) {
        // The list stays as it was; the line under its buttons says why.
        showMessages(message, {*error}, {});
        return;
    }
    message->clear();
    m_paramsPanel->stockList()->setRows(list.rows, list.profiles);
}

namespace {

// Where no printer is installed (Windows opens no print dialog then), the report goes to a PDF
// file the user names, and `box` says why no print dialog opened.
template <typename Content>
void saveReportAsPdf(Services& services, QObject* context, InlineMessage* messageBox, Content report,
                     std::chrono::system_clock::time_point date) {
    QPointer<InlineMessage> box(messageBox);
    showMessages(box, {}, {NO_PRINTER_TEXT});
    QString name = QString::fromStdString(csvReportName(date));
    name.replace(name.size() - 3, 3, QStringLiteral("pdf"));
    services.saveFileDialog(
        name, QStringLiteral("Rapport PDF"), QStringLiteral("pdf"), context,
        [box, report = std::move(report)](const std::optional<QString>& path) {
            if (!path || path->isEmpty() || !box)
                return;
            const QString shown = QDir::toNativeSeparators(*path);
            if (printReportToPdf(report, *path))
                showMessages(box, {}, {}, QStringLiteral("✓ Enregistré : %1").arg(shown).toStdString());
            else
                showMessages(box, {QStringLiteral("Impossible d'écrire « %1 ».").arg(shown).toStdString()},
                             {});
        });
}

} // namespace

void Workbench::printResultReport() {
    if (m_projectResult) {
        // The purchase list first, then one section per group.
        m_printProject = printProjectContent(
            *m_projectResult, reportDateText(m_projectResult->date).toStdString(), drawnLabelWidth);
        if (printDialogUsable())
            openPrintDialog(*m_printProject, this);
        else
            saveReportAsPdf(m_services, this, m_paramsPanel->saveMsg(), *m_printProject,
                            m_projectResult->date);
        return;
    }
    if (!m_result)
        return;
    m_printReport =
        printReportContent(*m_result, reportDateText(m_result->date).toStdString(), drawnLabelWidth);
    if (printDialogUsable())
        openPrintDialog(*m_printReport, this);
    else
        saveReportAsPdf(m_services, this, m_paramsPanel->saveMsg(), *m_printReport, m_result->date);
}

void Workbench::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    m_filePanel->setNarrow(width() <= NARROW_WIDTH);
    // A drag of the window's edge redraws once, after it stops.
    m_resizeTimer.start();
}

void Workbench::onResized() {
    if (!m_files.empty())
        renderPreview();
    if (hasResult())
        renderResult();
}

} // namespace korvane
