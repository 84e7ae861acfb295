// The stock list in the window: its rows and the boxes it forces, the rows left out and
// their messages, the plan over its lengths in the preview, and saving and loading it.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <core/plan/stock_list.h>
#include <core/units/units.h>
#include <optimise/stock.h>
#include <workbench/workbench.h>
#include "drawing/bar_header.h"
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/painted_text.h"
#include "kit/row_button.h"
#include "params/params_panel.h"
#include "params/stock_list.h"
#include "plan_source.h"
#include "preview/preview_panel.h"
#include "preview/stat_box.h"

using namespace korvane;
using korvane::test::pieceText;

namespace {

using namespace std::chrono_literals;

// Dialogs answered at once with the paths the test set; a save keeps the text it was asked to
// write instead of writing it.
class ListServices final : public Services {
public:
    void saveFile(FileToSave file, QObject*, WriteDone done) override {
        saved = file.text;
        done({{file.name}, std::nullopt});
    }
    void saveInFolder(const QString&, std::vector<FileToSave>, QObject*, WriteDone) override {}
    void saveInSubFolders(const QString&, std::vector<FolderToSave>, QObject*, WriteDone) override {}
    void saveFileDialog(const QString& name, const QString&, const QString& ext, QObject*,
                        PathDone done) override {
        proposed = name;
        saveExt = ext;
        done(savePath);
    }
    void openFileDialog(const QString&, const QString&, const QString&, QObject*, PathDone done) override {
        done(openPath);
    }
    void pickFolder(const QString&, QObject*, PathDone done) override { done(std::nullopt); }

    std::optional<QString> savePath;
    std::optional<QString> openPath;
    QString proposed;
    QString saveExt;
    std::string saved; // UTF-8
};

struct Window : korvane::test::ShownWindow<ListServices> {
    Window() { wb.planSource()->setWait(10s); }

    void loadPiece(const std::string& length, const std::string& qty = "1") {
        korvane::test::PieceText p;
        p.pos = "A";
        p.length = length;
        p.qty = qty;
        reader.add(QStringLiteral("A.nc1"), pieceText(p));
        wb.handleFiles({QStringLiteral("/x/A.nc1")});
        QTRY_COMPARE(wb.files().size(), std::size_t{1});
    }
    void chooseMulti() {
        auto* sel = find<QComboBox>("stockSel");
        sel->setCurrentIndex(sel->findData(QStringLiteral("multi")));
    }
    StockList* list() const { return find<StockList>("stockList"); }
    void addRow(const StockRowTexts& row, const QString& profile = {}) {
        find<QPushButton>("stockAdd")->click();
        const int r = list()->rowCount() - 1;
        list()->lengthField(r)->setText(QString::fromStdString(row.length));
        list()->quantityField(r)->setText(QString::fromStdString(row.quantity));
        list()->profileField(r)->setText(profile);
        list()->remnantBox(r)->setChecked(row.remnant);
    }
    QString previewMsg() const { return find<InlineMessage>("previewMsg")->plainText(); }
    InlineMessage* stockMsg() const { return find<InlineMessage>("stockMsg"); }
    QString header(int bar) const {
        return wb.previewPanel()->barHeader(bar)->texts().join(QLatin1Char('|'));
    }
    QString stat(const char* id) const { return find<PaintedText>(id)->text(); }
};

} // namespace

class StockListTest final : public QObject {
    Q_OBJECT
private slots:
    void multi_showsListAndForcesTheOptimiser();
    void invalidRow_markedAndNamed_data();
    void invalidRow_markedAndNamed();
    void invalidRow_markedWithoutFiles();
    void invalidRow_leftOutTheOthersPlanned();
    void newSteelBox_standsInTheStatisticsRow();
    void plan_eachBarOnItsOwnStock();
    void profile_rowsOfOtherProfilesNotOffered_data();
    void profile_rowsOfOtherProfilesNotOffered();
    void newerEdit_cancelsRunningPlanner();
    void edit_showsFirstFitAtOnce();
    void badList_planned_data();
    void badList_planned();
    void csv_exportThenImport_roundTrip();
    void csv_bad_listUnchanged_data();
    void csv_bad_listUnchanged();
};

void StockListTest::multi_showsListAndForcesTheOptimiser() {
    Window w;
    auto* sel = w.find<QComboBox>("stockSel");
    QCOMPARE(sel->itemText(sel->count() - 1), QStringLiteral("Plusieurs longueurs…"));
    QCOMPARE(sel->itemData(sel->count() - 1).toString(), QStringLiteral("multi"));
    auto* wrap = w.find<QWidget>("stockListWrap");
    QVERIFY(!wrap->isVisible());

    w.chooseMulti();
    QVERIFY(wrap->isVisible());
    QVERIFY(!w.find<QWidget>("stockCustomWrap")->isVisible());
    for (const char* id : {"autoSplit", "optimise"}) {
        auto* box = w.find<QCheckBox>(id);
        QVERIFY2(box->isChecked() && !box->isEnabled(), id);
    }
    // One row to start with: 12 m, as many as needed, new steel; its only row cannot go.
    QCOMPARE(w.list()->rows(), (std::vector<StockRowTexts>{{"12000", "", false}}));
    QVERIFY(!w.list()->removeButton(0)->isEnabled());
    w.addRow({"6000", "", false});
    QVERIFY(w.list()->removeButton(0)->isEnabled());
    w.list()->removeButton(0)->click();
    QCOMPARE(w.list()->rows(), (std::vector<StockRowTexts>{{"6000", "", false}}));

    // Another choice gives the boxes back as the user had left them; "Non définie" still
    // clears them.
    auto* autoSplit = w.find<QCheckBox>("autoSplit");
    auto* optimise = w.find<QCheckBox>("optimise");
    sel->setCurrentIndex(sel->findData(QStringLiteral("12000")));
    QVERIFY(!wrap->isVisible());
    QVERIFY(autoSplit->isEnabled() && !autoSplit->isChecked());
    QVERIFY(!optimise->isEnabled() && !optimise->isChecked());
    autoSplit->setChecked(true);
    w.chooseMulti();
    QVERIFY(autoSplit->isChecked() && optimise->isChecked());
    sel->setCurrentIndex(sel->findData(QStringLiteral("6000")));
    QVERIFY(autoSplit->isEnabled() && autoSplit->isChecked());
    QVERIFY(optimise->isEnabled() && !optimise->isChecked());
    sel->setCurrentIndex(0);
    QVERIFY(!w.find<QCheckBox>("autoSplit")->isChecked());
    QVERIFY(!w.find<QCheckBox>("optimise")->isEnabled());
}

void StockListTest::invalidRow_markedAndNamed_data() {
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("remnant");
    QTest::addColumn<bool>("lengthMarked");
    QTest::addRow("empty length") << ""
                                  << "" << false << true;
    QTest::addRow("zero length") << "0"
                                 << "" << false << true;
    QTest::addRow("negative length") << "-6000"
                                     << "" << false << true;
    QTest::addRow("non-numeric length") << "six mètres"
                                        << "" << false << true;
    QTest::addRow("remnant without quantity") << "3500"
                                              << "" << true << false;
    QTest::addRow("fractional quantity") << "6000"
                                         << "2.5" << false << false;
}

void StockListTest::invalidRow_markedAndNamed() {
    QFETCH(QString, length);
    QFETCH(QString, quantity);
    QFETCH(bool, remnant);
    QFETCH(bool, lengthMarked);
    Window w;
    w.loadPiece("1000");
    w.chooseMulti();
    QSignalSpy previews(&w.wb, &Workbench::previewRendered);
    w.addRow({length.toStdString(), quantity.toStdString(), remnant});
    QVERIFY(previews.count() >= 1); // every edit of the list recomputes
    QCOMPARE(w.previewMsg(), QStringLiteral("✕ Longueur en stock invalide (ligne 2)."));
    QCOMPARE(w.list()->lengthField(1)->property("invalid").toBool(), lengthMarked);
    QCOMPARE(w.list()->quantityField(1)->property("invalid").toBool(), !lengthMarked);
    QVERIFY(!w.list()->lengthField(0)->property("invalid").toBool());
    // The valid row is still planned on, and a merge run refuses the list as it stands.
    QCOMPARE(w.wb.previewPanel()->barCount(), 1);
    QVERIFY(korvane::test::awaitMerge(w.wb, [&] { w.find<QPushButton>("btnMerge")->click(); }));
    QCOMPARE(w.find<InlineMessage>("status")->plainText(),
             QStringLiteral("✕ Longueur en stock invalide (ligne 2)."));

    // Mended, the row counts and both marks go.
    w.list()->lengthField(1)->setText(QStringLiteral("6000"));
    w.list()->quantityField(1)->setText(QStringLiteral("2"));
    QVERIFY(!w.previewMsg().contains(QStringLiteral("invalide")));
    QVERIFY(!w.list()->lengthField(1)->property("invalid").toBool());
    QVERIFY(!w.list()->quantityField(1)->property("invalid").toBool());
}

void StockListTest::plan_eachBarOnItsOwnStock() {
    Window w;
    w.loadPiece("5000");
    w.chooseMulti();
    w.addRow({"6000", "", false});
    // A 5 m copy is cut from the 6 m bar, not the 12 m one.
    QTRY_VERIFY(w.stat("stNew") == QStringLiteral("6000.0 mm"));
    QCOMPARE(w.wb.previewPanel()->barCount(), 1);
    QVERIFY2(w.header(0).contains(QStringLiteral(" / 6000.0 mm | chute ")), qPrintable(w.header(0)));
    QVERIFY(w.wb.previewPanel()->newBox()->isVisible());
    QCOMPARE(w.stat("stWaste"), QStringLiteral("1000.0 mm"));
    QCOMPARE(w.stat("stWasteSub"), QStringLiteral("de chute, 16.7 % de perte"));

    // A remnant exactly as long as the copy takes it (no kerf at the bar's end): no new steel.
    w.addRow({"5000", "1", true});
    QTRY_VERIFY(w.stat("stNew") == QStringLiteral("0.0 mm"));
    // The remnant is named as such: "chute" is only the waste.
    QVERIFY2(w.header(0).endsWith(QStringLiteral(" / 5000.0 mm | chute 0.0 mm (0.0 %) | reste de barre")),
             qPrintable(w.header(0)));
    QCOMPARE(w.stat("stWaste"), QStringLiteral("0.0 mm"));

    // In feet-inches the planner's texts follow: the plan is worked out again, not reused.
    w.find<QComboBox>("unit")->setCurrentIndex(1);
    const QString remnantImp = QString::fromStdString(" / " + fmtLen(5000, Unit::Imp));
    QTRY_VERIFY2(w.header(0).contains(remnantImp) &&
                     w.header(0).endsWith(QStringLiteral(" | reste de barre")),
                 qPrintable(w.header(0)));
    QVERIFY2(w.previewMsg().contains(QString::fromStdString(fmtLen(0, Unit::Imp))),
             qPrintable(w.previewMsg()));
    w.find<QComboBox>("unit")->setCurrentIndex(0);

    // The merge run writes the bars shown, each with its own stock.
    QVERIFY(korvane::test::awaitMerge(w.wb, [&] { w.find<QPushButton>("btnMerge")->click(); }));
    QVERIFY2(w.find<InlineMessage>("status")->plainText().startsWith(QStringLiteral("✓")),
             qPrintable(w.find<InlineMessage>("status")->plainText()));

    // Outside the list, the preview is as it always was: one stock length, no new-steel box.
    auto* sel = w.find<QComboBox>("stockSel");
    sel->setCurrentIndex(sel->findData(QStringLiteral("12000")));
    QVERIFY(!w.wb.previewPanel()->newBox()->isVisible());
    QVERIFY(!w.header(0).contains(QStringLiteral("reste")));
}

void StockListTest::profile_rowsOfOtherProfilesNotOffered_data() {
    QTest::addColumn<QString>("firstProfile");  // of the 12 m row the list starts with
    QTest::addColumn<QString>("secondProfile"); // of a 6 m row
    QTest::addColumn<QString>("stock");         // the new steel the 5 m piece (IPE200) takes
    QTest::addColumn<QString>("error");
    QTest::newRow("any profile") << QString() << QString() << "6000.0 mm" << QString();
    QTest::newRow("the pieces' profile") << QString() << "IPE200"
                                         << "6000.0 mm" << QString();
    QTest::newRow("trimmed") << QString() << "  IPE200 "
                             << "6000.0 mm" << QString();
    QTest::newRow("another profile") << QString() << "HEA200"
                                     << "12000.0 mm" << QString();
    QTest::newRow("letter case counts") << QString() << "ipe200"
                                        << "12000.0 mm" << QString();
    QTest::newRow("none for it") << "HEA200"
                                 << "HEA200" << QString() << "✕ Aucune longueur en stock pour ce profilé.";
}

void StockListTest::profile_rowsOfOtherProfilesNotOffered() {
    QFETCH(QString, firstProfile);
    QFETCH(QString, secondProfile);
    QFETCH(QString, stock);
    QFETCH(QString, error);
    Window w;
    w.loadPiece("5000");
    w.chooseMulti();
    w.list()->profileField(0)->setText(firstProfile);
    w.addRow({"6000", "", false}, secondProfile);
    if (error.isEmpty()) {
        QTRY_COMPARE(w.stat("stNew"), stock);
    } else {
        QTRY_COMPARE(w.previewMsg(), error);
    }
}

void StockListTest::badList_planned_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("remnant");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("message");
    // The piece is 5000 mm long and comes once.
    QTest::addRow("hundreds of equal rows, merged")
        << 300 << "6000"
        << "" << false << " / 6000.0 mm | chute 1000.0 mm (16.7 %)"
        << "Répartition sur stock";
    QTest::addRow("quantity of 10^12")
        << 1 << "6000"
        << "1000000000000" << false << " / 6000.0 mm | chute 1000.0 mm (16.7 %)"
        << "Répartition sur stock";
    QTest::addRow("remnants that hold nothing") << 3 << "1000"
                                                << "4" << true << " / 12000.0 mm | chute 7000.0 mm (58.3 %)"
                                                << "⚠ Aucun reste de barre utilisable.";
}

void StockListTest::badList_planned() {
    QFETCH(int, rows);
    QFETCH(QString, length);
    QFETCH(QString, quantity);
    QFETCH(bool, remnant);
    QFETCH(QString, header);
    QFETCH(QString, message);
    Window w;
    w.loadPiece("5000");
    w.chooseMulti();
    std::vector<StockRowTexts> list{{"12000", "", false}};
    for (int i = 0; i < rows; ++i)
        list.push_back({length.toStdString(), quantity.toStdString(), remnant});
    w.list()->setRows(list);
    QCOMPARE(w.list()->rowCount(), rows + 1);
    QTRY_VERIFY2(w.previewMsg().contains(message), qPrintable(w.previewMsg()));
    QCOMPARE(w.wb.previewPanel()->barCount(), 1);
    QVERIFY2(w.header(0).endsWith(header), qPrintable(w.header(0)));
}

void StockListTest::newerEdit_cancelsRunningPlanner() {
    struct Calls {
        std::atomic<int> started{0};
        std::atomic<bool> firstCancelled{false};
    };
    auto calls = std::make_shared<Calls>();
    Window w;
    w.wb.planSource()->setStockPlanner([calls](const std::vector<FileEntry>& files, const MergeParams& params,
                                               const std::vector<StockOffer>& offers, Unit unit,
                                               const std::atomic<bool>* cancel) {
        const int n = ++calls->started;
        for (int i = 0; i < 100 && !*cancel; ++i)
            std::this_thread::sleep_for(5ms);
        if (n == 1)
            calls->firstCancelled = cancel->load();
        return planWithStock(files, params, offers, unit, {}, cancel);
    });
    w.wb.planSource()->setWait(0ms);
    w.loadPiece("5000");
    w.chooseMulti();
    QCOMPARE(w.previewMsg(), QStringLiteral("Optimisation en cours…"));
    // Mid-way, the list changes: the first plan is of no use any more.
    w.addRow({"6000", "", false});
    QTRY_VERIFY(w.header(0).contains(QStringLiteral(" / 6000.0 mm | chute ")));
    QVERIFY(calls->firstCancelled);
    QCOMPARE(calls->started.load(), 2);
    QVERIFY2(w.previewMsg().startsWith(QStringLiteral("Répartition sur stock")), qPrintable(w.previewMsg()));

    // A micro-joint edit leaves the plan as it is: nothing is planned again.
    w.find<QCheckBox>("tabEnable")->setChecked(true);
    QTest::qWait(50);
    QCOMPARE(calls->started.load(), 2);
}

// A stock list edit does not wait for the planner, however quick it is: first fit's plan
// shows at once, and the planner's replaces it when it comes.
void StockListTest::edit_showsFirstFitAtOnce() {
    Window w;
    w.wb.planSource()->setStockPlanner([](const std::vector<FileEntry>& files, const MergeParams& params,
                                          const std::vector<StockOffer>& offers, Unit unit,
                                          const std::atomic<bool>* cancel) {
        std::this_thread::sleep_for(10ms); // well within the wait an optimisation is given
        return planWithStock(files, params, offers, unit, {}, cancel);
    });
    w.loadPiece("5000");
    w.chooseMulti();
    QTRY_VERIFY(w.previewMsg().startsWith(QStringLiteral("Répartition sur stock")));
    w.addRow({"6000", "", false});
    QCOMPARE(w.previewMsg(), QStringLiteral("Optimisation en cours…"));
    QTRY_VERIFY(w.header(0).contains(QStringLiteral(" / 6000.0 mm | chute ")));
    QVERIFY2(w.previewMsg().startsWith(QStringLiteral("Répartition sur stock")), qPrintable(w.previewMsg()));
}

void StockListTest::invalidRow_markedWithoutFiles() {
    Window w;
    w.chooseMulti();
    w.list()->lengthField(0)->setText(QStringLiteral("0"));
    QVERIFY(w.list()->lengthField(0)->property("invalid").toBool());
    w.list()->lengthField(0)->setText(QStringLiteral("6000"));
    QVERIFY(!w.list()->lengthField(0)->property("invalid").toBool());
}

void StockListTest::invalidRow_leftOutTheOthersPlanned() {
    Window w;
    w.loadPiece("5000");
    w.chooseMulti();
    w.addRow({"6000", "", false});
    w.addRow({"3500", "", true}); // a remnant without quantity: left out
    QTRY_VERIFY(w.stat("stNew") == QStringLiteral("6000.0 mm"));
    // The plan is the one over the two valid rows (the copy on the 6 m bar), not first fit on
    // 12 m; the error stays above it and a merge run still refuses the list.
    QCOMPARE(w.previewMsg(), QStringLiteral("✕ Longueur en stock invalide (ligne 3)."));
    QCOMPARE(w.wb.previewPanel()->barCount(), 1);
    QVERIFY2(w.header(0).contains(QStringLiteral(" / 6000.0 mm | chute ")), qPrintable(w.header(0)));
    QVERIFY(w.wb.previewPanel()->newBox()->isVisible());
    QCOMPARE(w.stat("stWaste"), QStringLiteral("1000.0 mm"));
    QVERIFY(korvane::test::awaitMerge(w.wb, [&] { w.find<QPushButton>("btnMerge")->click(); }));
    QCOMPARE(w.find<InlineMessage>("status")->plainText(),
             QStringLiteral("✕ Longueur en stock invalide (ligne 3)."));
    QVERIFY(!w.find<QPushButton>("btnDownload")->isEnabled());
    // Another edit while the row stays bad keeps both the error and the plan over the others.
    w.find<NumberField>("kerf")->setText(QStringLiteral("10"));
    QTRY_VERIFY(w.header(0).contains(QStringLiteral(" / 6000.0 mm | chute ")));
    QCOMPARE(w.previewMsg(), QStringLiteral("✕ Longueur en stock invalide (ligne 3)."));
}

void StockListTest::newSteelBox_standsInTheStatisticsRow() {
    Window w;
    w.loadPiece("5000", "7");
    w.chooseMulti();
    w.addRow({"6000", "", false});
    QTRY_VERIFY(w.wb.previewPanel()->newBox()->isVisible());
    // Six boxes on the lines of the row, evened out: never one alone on a line of its own.
    for (int width : {1000, 760, 600, 420}) {
        w.wb.resize(width, 860);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTRY_COMPARE(w.wb.width(), width);
        QString lines;
        const auto evened = [&w, &lines] {
            std::map<int, int> perLine;
            lines.clear();
            // The boxes of the figures (named after their values) and of the waste and new steel.
            for (const char* id : {"stPieces", "stFiles", "stBars", "stLen", "stWaste", "stNew"}) {
                QWidget* box = w.wb.findChild<QWidget*>(QLatin1String(id));
                while (box && !qobject_cast<StatBox*>(box))
                    box = box->parentWidget();
                if (!box)
                    return false;
                ++perLine[box->y()];
            }
            int fewest = 6;
            int most = 0;
            for (const auto& [y, count] : perLine) {
                fewest = std::min(fewest, count);
                most = std::max(most, count);
                lines += QString::number(count) + QLatin1Char(' ');
            }
            return most - fewest <= 1 && (perLine.size() == 1 || fewest >= 2 || most == 1);
        };
        // The row is laid out again once the window has its new width.
        QTRY_VERIFY2(evened(), qPrintable(QString::number(width) + QStringLiteral(" px: ") + lines));
    }
}

void StockListTest::csv_exportThenImport_roundTrip() {
    QTemporaryDir dir;
    Window w;
    w.chooseMulti();
    w.list()->quantityField(0)->setText(QStringLiteral("5"));
    w.addRow({"6000", "", false}, QStringLiteral("HEA200"));
    w.addRow({"3500", "2", true}, QStringLiteral("L50*5;x"));
    const std::vector<StockRowTexts> rows = w.list()->rows();
    const std::vector<std::string> profiles{"", "HEA200", "L50*5;x"};
    QCOMPARE(w.list()->profiles(), profiles);

    const QString path = dir.filePath(QStringLiteral("stock.csv"));
    w.services.savePath = path;
    w.find<QPushButton>("stockExport")->click();
    QCOMPARE(w.services.saveExt, QStringLiteral("csv"));
    QTRY_COMPARE(w.stockMsg()->plainText(), QStringLiteral("✓ Enregistré : ") + path);
    QVERIFY(w.stockMsg()->isVisible());
    QVERIFY(!w.find<InlineMessage>("saveMsg")->isVisible());
    QCOMPARE(
        w.services.saved,
        QStringLiteral(
            "\uFEFFLongueur "
            "(mm);Quantité;Chute;Profilé\r\n12000;5;non;\r\n6000;;non;HEA200\r\n3500;2;oui;\"L50*5;x\"\r\n")
            .toStdString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(w.services.saved.data(), qint64(w.services.saved.size()));
    file.close();

    // Another list, then the saved one read back in its place, with one recomputation.
    w.list()->setRows({{"9144", "", false}});
    QSignalSpy changes(w.list(), &StockList::changed);
    w.services.openPath = path;
    w.find<QPushButton>("stockImport")->click();
    QCOMPARE(w.list()->rows(), rows);
    QCOMPARE(w.list()->profiles(), profiles);
    QCOMPARE(changes.count(), 1);

    // A list written before rows named a profile: every row for any profile.
    QFile old(dir.filePath(QStringLiteral("ancienne.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("Longueur (mm);Quantit\xC3\xA9;Chute\r\n6000;2;oui\r\n");
    old.close();
    w.services.openPath = old.fileName();
    w.find<QPushButton>("stockImport")->click();
    QCOMPARE(w.list()->rows(), (std::vector<StockRowTexts>{{"6000", "2", true}}));
    QCOMPARE(w.list()->profiles(), std::vector<std::string>{""});
    w.services.openPath = path;
    w.find<QPushButton>("stockImport")->click();

    // A refused file is said on the line under the list's buttons, and the next good one
    // clears it.
    QFile empty(dir.filePath(QStringLiteral("vide.csv")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    w.services.openPath = empty.fileName();
    w.find<QPushButton>("stockImport")->click();
    QCOMPARE(w.stockMsg()->plainText(),
             QStringLiteral("✕ Liste vide : « vide.csv » ne contient aucune longueur."));
    QCOMPARE(w.list()->rows(), rows);
    QVERIFY(!w.find<InlineMessage>("saveMsg")->isVisible());
    w.services.openPath = path;
    w.find<QPushButton>("stockImport")->click();
    QCOMPARE(w.stockMsg()->look(), InlineMessage::Look::Hidden);
}

void StockListTest::csv_bad_listUnchanged_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addRow("empty") << QByteArray() << "✕ Liste vide : « l.csv » ne contient aucune longueur.";
    QTest::addRow("wrong columns")
        << QByteArray("Longueur;Nombre\n12000;3\n")
        << "✕ Colonnes inattendues dans « l.csv » : « Longueur (mm);Quantité;Chute;Profilé » attendu.";
    QTest::addRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << "✕ Fichier illisible : « l.csv » n'est pas une liste de longueurs (CSV).";
}

void StockListTest::csv_bad_listUnchanged() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Window w;
    w.loadPiece("1000");
    w.chooseMulti();
    w.addRow({"6000", "3", false});
    const std::vector<StockRowTexts> before = w.list()->rows();
    w.services.openPath = path;
    w.find<QPushButton>("stockImport")->click();
    QCOMPARE(w.stockMsg()->plainText(), error);
    QVERIFY(!w.previewMsg().contains(QStringLiteral("Liste")));
    QCOMPARE(w.list()->rows(), before);

    // A file that has gone since it was picked says so, and changes nothing either.
    w.services.openPath = dir.filePath(QStringLiteral("parti.csv"));
    w.find<QPushButton>("stockImport")->click();
    QVERIFY2(w.stockMsg()->plainText().startsWith(QStringLiteral("✕ Impossible de lire « parti.csv » : ")),
             qPrintable(w.stockMsg()->plainText()));
    QCOMPARE(w.list()->rows(), before);
}

QTEST_MAIN(StockListTest)
#include "stock_list_test.moc"
