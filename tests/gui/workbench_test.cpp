// The window's layout, parameters, message boxes, wiring and merge run, offscreen.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include <core/plan/plan.h>
#include <report/theme.h>
#include <workbench/workbench.h>
#include "file_list/file_list_view.h"
#include "file_list/file_panel.h"
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "params/params_panel.h"

using namespace korvane;
using korvane::test::clickPart;
using korvane::test::FakeServices;
using korvane::test::pieceText;
using korvane::test::TextReader;

namespace {

// Test window with two helpers: one loads a fixed pair of pieces, the other finds a message box by
// object name. It relies on the base's reader, wb, services and find.
struct Window : korvane::test::ShownWindow<> {
    // Loads pieces A1 and B1 of one profile (1000 and 2000 mm).
    void loadTwo() {
        // Texts are registered under bare file names, while handleFiles below gets paths under /x.
        reader.add(QStringLiteral("A.nc1"), pieceText("A1", "1000"));
        reader.add(QStringLiteral("B.nc1"), pieceText("B1", "2000"));
        wb.handleFiles({QStringLiteral("/x/A.nc1"), QStringLiteral("/x/B.nc1")});
        // Loading does not finish inside handleFiles, so this retries until both files are listed
        // or the wait times out.
        QTRY_COMPARE(wb.files().size(), std::size_t{2});
    }
    InlineMessage* box(const char* id) const { return find<InlineMessage>(id); }
};

// Pairs each item's data with its text as "data=text", for example "mm=mm". One list comparison
// then checks the stored values, the visible labels and their order.
QStringList comboValues(QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemData(i).toString() + QLatin1Char('=') + box->itemText(i));
    return list;
}

// Looks only at direct QLabel children of the control's parent whose buddy is the control. If none
// matches it returns an empty string, so a missing label fails the comparison instead of matching
// by accident.
QString labelOf(QWidget* control) {
    // The label stands above its control, in the same box.
    for (QLabel* label : control->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == control)
            return label->text();
    return {};
}

} // namespace

class WorkbenchTest final : public QObject {
    Q_OBJECT
private slots:
    void initialState_everyControl();
    void palette_followsListPlace();
    void numberField_stepArrows_data();
    void numberField_stepArrows();
    void numberField_typedTextNeverRefused();
    void getParams_readsControls();
    void stockChoice_showsCustomAndLocksDistribution();
    void kerf_invalidLookFollowsPlan();
    void showMessages_looks_data();
    void showMessages_looks();
    void showMessages_textsStayPlain();
    void wiring_data();
    void wiring();
    void resize_redrawsOnceAfterLastEvent();
    void merge_success_enablesDownload();
    void merge_twoBars_labelCountsBars();
    void merge_failure_showsOneError();
    void merge_allUnreadable_noPieceMessage();
};

// A fresh window with nothing loaded: checks every control's default text, label, choices and
// state, plus the empty workbench state.
void WorkbenchTest::initialState_everyControl() {
    Window w;
    auto* kerf = w.find<NumberField>("kerf");
    QCOMPARE(kerf->text(), QStringLiteral("12.7"));
    QCOMPARE(labelOf(kerf), QStringLiteral("Espacement / kerf entre pièces (mm)"));
    QVERIFY(!kerf->property("invalid").toBool());
    auto* outname = w.find<QLineEdit>("outname");
    QCOMPARE(outname->text(), QString());
    QCOMPARE(outname->placeholderText(), QStringLiteral("auto (NEST_...)"));
    QCOMPARE(outname->maxLength(), 32);
    QCOMPARE(labelOf(outname), QStringLiteral("Nom de la barre (optionnel)"));
    auto* unit = w.find<QComboBox>("unit");
    QCOMPARE(comboValues(unit), (QStringList{"mm=mm", "imp=pieds-pouces"}));
    QCOMPARE(unit->currentData().toString(), QStringLiteral("mm"));
    QCOMPARE(labelOf(unit), QStringLiteral("Unités d'affichage"));
    auto* stockSel = w.find<QComboBox>("stockSel");
    QCOMPARE(comboValues(stockSel),
             (QStringList{"0=Non définie", "6096=20 pi (6096 mm)", "9144=30 pi (9144 mm)",
                          "12192=40 pi (12 192 mm)", "6000=6 m", "12000=12 m", "custom=Autre…",
                          "multi=Plusieurs longueurs…"}));
    QCOMPARE(stockSel->currentData().toString(), QStringLiteral("0"));
    QCOMPARE(labelOf(stockSel), QStringLiteral("Longueur de barre en stock"));
    // Index 0 ("0=Non définie") is selected, so the custom length field stays hidden.
    QVERIFY(!w.find<QWidget>("stockCustomWrap")->isVisible());
    auto* stockCustom = w.find<NumberField>("stockCustom");
    QCOMPARE(stockCustom->text(), QStringLiteral("6096"));
    QCOMPARE(labelOf(stockCustom), QStringLiteral("Longueur (mm)"));
    auto* autoSplit = w.find<QCheckBox>("autoSplit");
    QCOMPARE(autoSplit->text(), QStringLiteral("Répartir automatiquement sur plusieurs barres"));
    QVERIFY(!autoSplit->isChecked());
    // Distribution is disabled while no stock length is defined; the stockChoice test checks that
    // it unlocks once one is chosen.
    QVERIFY(!autoSplit->isEnabled());
    auto* tabEnable = w.find<QCheckBox>("tabEnable");
    QCOMPARE(tabEnable->text(), QStringLiteral("Micro-joint entre pièces (pont non coupé — expérimental)"));
    QVERIFY(!tabEnable->isChecked());
    QVERIFY(!w.find<QWidget>("tabParams")->isVisible());
    auto* tabWidth = w.find<NumberField>("tabWidth");
    QCOMPARE(tabWidth->text(), QStringLiteral("5"));
    QCOMPARE(labelOf(tabWidth), QStringLiteral("Largeur du pont (mm)"));
    auto* merge = w.find<QPushButton>("btnMerge");
    QCOMPARE(merge->text(), QStringLiteral("Fusionner"));
    QVERIFY(!merge->isEnabled());
    auto* download = w.find<QPushButton>("btnDownload");
    QCOMPARE(download->text(), QStringLiteral("Enregistrer le .nc1"));
    QVERIFY(!download->isEnabled());
    for (const char* id : {"status", "saveMsg"}) {
        QVERIFY2(!w.box(id)->isVisible(), id);
        QCOMPARE(w.box(id)->look(), InlineMessage::Look::Hidden);
    }
    QVERIFY(!w.find<QWidget>("previewPanel")->isVisible());
    QVERIFY(!w.find<QWidget>("summaryPanel")->isVisible());
    QCOMPARE(w.find<QPushButton>("btnCsv")->text(), QStringLiteral("Exporter le rapport (CSV)"));
    QCOMPARE(w.find<QPushButton>("btnPrint")->text(), QStringLiteral("Imprimer / PDF"));
    auto* zoom = w.find<QComboBox>("zoom");
    QCOMPARE(comboValues(zoom), (QStringList{"1=1×", "2=2×", "4=4×", "8=8×"}));
    // The zoom box has a fixed width of 80 px, checked here in the shown window.
    QCOMPARE(zoom->width(), 80);
    auto* drop = w.find<QWidget>("drop");
    QCOMPARE(drop->accessibleName(), QStringLiteral("Ajouter des fichiers .nc1"));
    QCOMPARE(drop->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!w.find<QWidget>("filelist")->isVisible());
    QVERIFY(w.wb.files().empty());
    // Piece ids start at 1 before any file is loaded.
    QCOMPARE(w.wb.nextId(), 1);
    QVERIFY(!w.wb.result());
    QCOMPARE(w.find<QLabel>("heading")->text(), QStringLiteral("Korvane → Barre nesting"));
    QCOMPARE(w.find<QLabel>("subline")->text(),
             QStringLiteral(
                 "Glissez vos fichiers .nc1 (même profilé). L'ordre de la liste = l'ordre de découpe sur "
                 "la barre, sauf en répartition automatique."));
    // Building and showing the window must not call any fake service.
    QCOMPARE(w.services.calls, QStringList());
}

// The colour follows the row's place and wraps: index 8 gets the same colour as index 0, while 7
// and 11 check values on either side of the wrap.
void WorkbenchTest::palette_followsListPlace() {
    QCOMPARE(fileColor(0), std::string_view("#4f8cff"));
    QCOMPARE(fileColor(7), std::string_view("#ff9f5a"));
    QCOMPARE(fileColor(8), std::string_view("#4f8cff"));
    QCOMPARE(fileColor(11), std::string_view("#c77dff"));
}

// Each row names a field, its text before the step, the arrow (+1 up, -1 down) and the expected
// text. Kerf steps by 0.1, so 12.7 goes to 12.8 or 12.6. An off-grid 12.75 snaps to the next grid
// value in the arrow's direction (12.8 up, 12.7 down) instead of adding 0.1.
void WorkbenchTest::numberField_stepArrows_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("after");
    QTest::addRow("kerf up") << "kerf"
                             << "12.7" << 1 << "12.8";
    QTest::addRow("kerf down") << "kerf"
                               << "12.7" << -1 << "12.6";
    QTest::addRow("kerf off grid up") << "kerf"
                                      << "12.75" << 1 << "12.8";
    QTest::addRow("kerf off grid down") << "kerf"
                                        << "12.75" << -1 << "12.7";
    // Empty or non-numeric text steps as if it were 0, so up gives 0.1.
    QTest::addRow("kerf empty up") << "kerf"
                                   << "" << 1 << "0.1";
    // The floor is 0. Down at 0 stays 0, and up from -5 jumps straight to 0, but down from -5
    // leaves the out-of-range text untouched.
    QTest::addRow("kerf at minimum down") << "kerf"
                                          << "0" << -1 << "0";
    QTest::addRow("kerf below minimum up") << "kerf"
                                           << "-5" << 1 << "0";
    QTest::addRow("kerf below minimum down") << "kerf"
                                             << "-5" << -1 << "-5";
    // A comma is read as the decimal point: 3,2 steps up to 3.3 and is written back with a point.
    QTest::addRow("kerf comma") << "kerf"
                                << "3,2" << 1 << "3.3";
    QTest::addRow("kerf text up") << "kerf"
                                  << "abc" << 1 << "0.1";
    // The stock field steps by 1, and 10.5 snaps up to 11. The bridge width steps by 0.5, so 1.2
    // goes to 1.5 rather than 1.7.
    QTest::addRow("stock down") << "stockCustom"
                                << "6096" << -1 << "6095";
    QTest::addRow("stock half up") << "stockCustom"
                                   << "10.5" << 1 << "11";
    QTest::addRow("bridge up") << "tabWidth"
                               << "5" << 1 << "5.5";
    QTest::addRow("bridge grid from minimum") << "tabWidth"
                                              << "1.2" << 1 << "1.5";
}

void WorkbenchTest::numberField_stepArrows() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, direction);
    QFETCH(QString, after);
    Window w;
    // The temporary QByteArray lives until the end of the full statement, which is long enough for
    // find to read the name.
    auto* f = w.find<NumberField>(field.toLatin1().constData());
    f->setText(before);
    // The text is set directly, and only the arrow key goes through the event path.
    QTest::keyClick(f, direction > 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(f->text(), after);
}

// The field has no input filter: typed garbage stays as typed. value() gives an empty string when
// the text cannot be read as a number, keeps exponent notation such as "1e3", and turns a decimal
// comma into a point.
void WorkbenchTest::numberField_typedTextNeverRefused() {
    Window w;
    auto* kerf = w.find<NumberField>("kerf");
    kerf->clear();
    QTest::keyClicks(kerf, QStringLiteral("-1x,5e"));
    QCOMPARE(kerf->text(), QStringLiteral("-1x,5e"));
    QCOMPARE(kerf->value(), QString());
    kerf->setText(QStringLiteral("1e3"));
    QCOMPARE(kerf->value(), QStringLiteral("1e3"));
    kerf->setText(QStringLiteral("12,5"));
    QCOMPARE(kerf->value(), QStringLiteral("12.5"));
    auto* outname = w.find<QLineEdit>("outname");
    // Forty characters are typed, but the name field keeps only its maximum of 32.
    QTest::keyClicks(outname, QString(40, QLatin1Char('x')));
    QCOMPARE(outname->text().size(), 32);
}

// getParams reads the controls each time it is called. kerfRaw keeps the typed number, while kerf
// is floored at 0, so -2 gives kerfRaw -2 and kerf 0. Unreadable bridge text gives width 0.
void WorkbenchTest::getParams_readsControls() {
    Window w;
    MergeParams p = w.wb.getParams();
    QCOMPARE(p.kerfRaw, 12.7);
    QCOMPARE(p.kerf, 12.7);
    QCOMPARE(p.stock, 0.0);
    QVERIFY(!p.autoSplit);
    QVERIFY(!p.tab.enabled);
    QCOMPARE(p.tab.width, 5.0);

    w.find<NumberField>("kerf")->setText(QStringLiteral("-2"));
    // Index 3 is "12192=40 pi (12 192 mm)" in the order checked by initialState_everyControl.
    w.find<QComboBox>("stockSel")->setCurrentIndex(3);
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    w.find<QCheckBox>("tabEnable")->setChecked(true);
    w.find<NumberField>("tabWidth")->setText(QStringLiteral("x"));
    p = w.wb.getParams();
    QCOMPARE(p.kerfRaw, -2.0);
    QCOMPARE(p.kerf, 0.0);
    QCOMPARE(p.stock, 12192.0);
    QVERIFY(p.autoSplit);
    QVERIFY(p.tab.enabled);
    QCOMPARE(p.tab.width, 0.0);

    // A custom stock length that is empty gives no stock and no distribution.
    w.find<QComboBox>("stockSel")->setCurrentIndex(6);
    w.find<NumberField>("stockCustom")->clear();
    p = w.wb.getParams();
    QCOMPARE(p.stock, 0.0);
    // The checkbox is still checked from above and is enabled, yet getParams reports no
    // distribution because the stock is 0.
    QVERIFY(!p.autoSplit);
    QVERIFY(w.find<QCheckBox>("autoSplit")->isEnabled());
    w.find<QLineEdit>("outname")->setText(QStringLiteral("Poutre"));
    QCOMPARE(w.wb.paramsPanel()->barNameText(), QStringLiteral("Poutre"));
    // Index 1 is the "imp" (feet-inches) unit.
    w.find<QComboBox>("unit")->setCurrentIndex(1);
    QVERIFY(w.wb.isImp());
}

// Choosing custom shows the length field and unlocks distribution. Moving to a defined length
// (index 1, 6096 mm) hides the field but keeps distribution checked.
void WorkbenchTest::stockChoice_showsCustomAndLocksDistribution() {
    Window w;
    w.loadTwo();
    auto* stockSel = w.find<QComboBox>("stockSel");
    auto* autoSplit = w.find<QCheckBox>("autoSplit");
    auto* wrap = w.find<QWidget>("stockCustomWrap");
    stockSel->setCurrentIndex(6);
    QVERIFY(wrap->isVisible());
    QVERIFY(autoSplit->isEnabled());
    autoSplit->setChecked(true);
    stockSel->setCurrentIndex(1);
    QVERIFY(!wrap->isVisible());
    QVERIFY(autoSplit->isChecked());

    // "Non définie" clears and locks the distribution, with a single recomputation.
    QSignalSpy preview(&w.wb, &Workbench::previewRendered);
    stockSel->setCurrentIndex(0);
    QVERIFY(!autoSplit->isChecked());
    QVERIFY(!autoSplit->isEnabled());
    QVERIFY(!wrap->isVisible());
    QCOMPARE(preview.count(), 1);
}

// Clearing the kerf marks the field invalid and shows the plan's error in the preview box at once;
// typing a value back clears both.
void WorkbenchTest::kerf_invalidLookFollowsPlan() {
    Window w;
    w.loadTwo();
    auto* kerf = w.find<NumberField>("kerf");
    auto* previewMsg = w.box("previewMsg");
    QCOMPARE(previewMsg->look(), InlineMessage::Look::Hidden);
    kerf->clear();
    QVERIFY(kerf->property("invalid").toBool());
    // The expected text comes from running plan on the same files and params, so the test follows
    // the planner's wording instead of fixing it here.
    const Plan expected = plan(w.wb.files(), w.wb.getParams(), Unit::Mm);
    QCOMPARE(expected.errors.size(), std::size_t{1});
    QCOMPARE(previewMsg->look(), InlineMessage::Look::Error);
    QCOMPARE(previewMsg->lead(), QStringLiteral("✕ ") + QString::fromStdString(expected.errors.front()));
    QTest::keyClicks(kerf, QStringLiteral("12.7"));
    QVERIFY(!kerf->property("invalid").toBool());
    QCOMPARE(previewMsg->look(), InlineMessage::Look::Hidden);
}

// Columns are the error, warning and ok texts given to showMessages, and the expected look, lead
// and list items. The look is stored as an int column.
void WorkbenchTest::showMessages_looks_data() {
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QStringList>("items");
    const int hidden = int(InlineMessage::Look::Hidden), okLook = int(InlineMessage::Look::Ok),
              warn = int(InlineMessage::Look::Warning), err = int(InlineMessage::Look::Error);
    // A single error wins outright: the lead is "✕ e1", and warnings and ok text are dropped.
    QTest::addRow("one error, warnings and ok text")
        << QStringList{"e1"} << QStringList{"w1", "w2"} << "ok" << err << "✕ e1" << QStringList{};
    // Two or more errors give a bare "✕ " lead with the errors listed as items. Two or more
    // warnings do the same with "⚠ ".
    QTest::addRow("two errors") << QStringList{"e1", "e2"} << QStringList{} << "" << err << "✕ "
                                << QStringList{"e1", "e2"};
    // Ok text goes first, and a warning follows on a new line, inline when there is one and as a
    // list when there are more.
    QTest::addRow("one warning and ok text")
        << QStringList{} << QStringList{"w1"} << "✓ fait" << warn << "✓ fait\n⚠ w1" << QStringList{};
    QTest::addRow("two warnings, no ok text")
        << QStringList{} << QStringList{"w1", "w2"} << "" << warn << "⚠ " << QStringList{"w1", "w2"};
    QTest::addRow("two warnings and ok text") << QStringList{} << QStringList{"w1", "w2"} << "✓ fait" << warn
                                              << "✓ fait\n⚠ " << QStringList{"w1", "w2"};
    QTest::addRow("ok text alone") << QStringList{} << QStringList{} << "✓ fait" << okLook << "✓ fait"
                                   << QStringList{};
    // With nothing to show, the box is Hidden with an empty lead.
    QTest::addRow("nothing") << QStringList{} << QStringList{} << "" << hidden << "" << QStringList{};
}

void WorkbenchTest::showMessages_looks() {
    QFETCH(QStringList, errors);
    QFETCH(QStringList, warnings);
    QFETCH(QString, ok);
    QFETCH(int, look);
    QFETCH(QString, lead);
    QFETCH(QStringList, items);
    // Converts a QStringList into the std::vector<std::string> form showMessages takes. Inside it,
    // std:: still names the standard namespace, because qualified lookup before :: considers only
    // namespaces and types, not this variable.
    const auto std = [](const QStringList& l) {
        std::vector<std::string> v;
        for (const auto& s : l)
            v.push_back(s.toStdString());
        return v;
    };
    QWidget host;
    InlineMessage box(QStringLiteral("status"), &host);
    // The host is shown so that the box's isVisible can become true.
    host.show();
    // Whatever the box showed before is replaced.
    showMessages(&box, {"ancien"}, {}, {});
    showMessages(&box, std(errors), std(warnings), ok.toStdString());
    QCOMPARE(int(box.look()), look);
    QCOMPARE(box.lead(), lead);
    QCOMPARE(box.items(), items);
    QCOMPARE(box.isVisible(), look != int(InlineMessage::Look::Hidden));
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    const bool list = !items.isEmpty();
    // A hidden box keeps no labels. Otherwise there is one label for the lead plus two for each
    // list item.
    QCOMPARE(labels.size(), look == int(InlineMessage::Look::Hidden) ? 0 : 1 + (list ? 2 * items.size() : 0));
}

// Markup, ampersands and backslashes are shown literally: the single label uses plain text format
// and keeps the string as given after the "✕ " prefix.
void WorkbenchTest::showMessages_textsStayPlain() {
    QWidget host;
    InlineMessage box(QStringLiteral("saveMsg"), &host);
    showMessages(&box, {"<b>C:\\a&b</b>"}, {}, {});
    const auto labels = box.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front()->textFormat(), Qt::PlainText);
    QCOMPARE(labels.front()->text(), QStringLiteral("✕ <b>C:\\a&b</b>"));
}

// Each edit of the wiring table, made while a merge result is shown: what it redraws and
// whether it discards the result.
void WorkbenchTest::wiring_data() {
    // Columns count the listRendered, previewRendered and resultRendered signals after one action,
    // and say whether resultDiscarded fires once.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("lists");
    QTest::addColumn<int>("previews");
    QTest::addColumn<int>("results");
    QTest::addColumn<bool>("discards");
    // Edits that feed the plan (kerf, stock, distribution, quantity) discard the result and redraw
    // the preview only.
    QTest::addRow("kerf edit") << "kerf" << 0 << 1 << 0 << true;
    QTest::addRow("stockCustom edit") << "stockCustom" << 0 << 1 << 0 << true;
    QTest::addRow("autoSplit toggled") << "autoSplit" << 0 << 1 << 0 << true;
    QTest::addRow("stockSel chosen") << "stockSel" << 0 << 1 << 0 << true;
    // Bridge and name edits also discard the result, but they do not redraw the preview.
    QTest::addRow("tabEnable toggled") << "tabEnable" << 0 << 0 << 0 << true;
    QTest::addRow("tabWidth edit") << "tabWidth" << 0 << 0 << 0 << true;
    QTest::addRow("outname edit") << "outname" << 0 << 0 << 0 << true;
    // Unit and zoom change only the display, so the result stays. Unit redraws list, preview and
    // result once each, and zoom redraws just the result.
    QTest::addRow("unit chosen") << "unit" << 1 << 1 << 1 << false;
    QTest::addRow("zoom chosen") << "zoom" << 0 << 0 << 1 << false;
    QTest::addRow("quantity committed") << "quantity" << 0 << 1 << 0 << true;
    // Moving or removing a row redraws both the list and the preview, and discards the result.
    QTest::addRow("row moved") << "move" << 1 << 1 << 0 << true;
    QTest::addRow("row removed") << "remove" << 1 << 1 << 0 << true;
}

// Runs one action from the table after a successful merge and checks both the signal counts and
// the visible effects of keeping or discarding the result.
void WorkbenchTest::wiring() {
    QFETCH(QString, action);
    QFETCH(int, lists);
    QFETCH(int, previews);
    QFETCH(int, results);
    QFETCH(bool, discards);
    Window w;
    w.loadTwo();
    // Distribution is locked until a stock length is chosen, so 12192 mm is selected before the
    // merge, letting the click below toggle the box.
    if (action == QLatin1String("autoSplit"))
        w.find<QComboBox>("stockSel")->setCurrentIndex(3);
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    // On failure, the status text is printed to explain why there is no result.
    QVERIFY2(w.wb.result(), qPrintable(w.box("status")->plainText()));
    const QString statusBefore = w.box("status")->plainText();
    // A save message is put up so the test can check that discarding hides it too.
    showMessages(w.box("saveMsg"), {}, {}, "✓ Enregistré : x");

    // Spies are created after the merge, so they count only what the single action emits.
    QSignalSpy listSpy(&w.wb, &Workbench::listRendered);
    QSignalSpy previewSpy(&w.wb, &Workbench::previewRendered);
    QSignalSpy resultSpy(&w.wb, &Workbench::resultRendered);
    QSignalSpy discardSpy(&w.wb, &Workbench::resultDiscarded);
    if (action == QLatin1String("kerf"))
        QTest::keyClick(w.find<NumberField>("kerf"), Qt::Key_Backspace);
    else if (action == QLatin1String("stockCustom"))
        QTest::keyClick(w.find<NumberField>("stockCustom"), Qt::Key_Backspace);
    else if (action == QLatin1String("autoSplit"))
        QTest::mouseClick(w.find<QCheckBox>("autoSplit"), Qt::LeftButton, {}, QPoint(8, 8));
    else if (action == QLatin1String("stockSel"))
        w.find<QComboBox>("stockSel")->setCurrentIndex(2);
    else if (action == QLatin1String("tabEnable"))
        QTest::mouseClick(w.find<QCheckBox>("tabEnable"), Qt::LeftButton, {}, QPoint(8, 8));
    else if (action == QLatin1String("tabWidth"))
        QTest::keyClick(w.find<NumberField>("tabWidth"), Qt::Key_Up);
    else if (action == QLatin1String("outname"))
        QTest::keyClicks(w.find<QLineEdit>("outname"), QStringLiteral("P"));
    else if (action == QLatin1String("unit"))
        w.find<QComboBox>("unit")->setCurrentIndex(1);
    else if (action == QLatin1String("zoom"))
        w.find<QComboBox>("zoom")->setCurrentIndex(2);
    else if (action == QLatin1String("quantity")) {
        // Row 0's quantity editor. Return commits the typed 4, which is the edit counted as
        // "quantity committed".
        auto* qty = w.wb.filePanel()->view()->quantityEditor(0);
        qty->setText(QStringLiteral("4"));
        QTest::keyClick(qty, Qt::Key_Return);
    } else if (action == QLatin1String("move"))
        clickPart(w.wb, 0, RowPart::Down);
    else if (action == QLatin1String("remove"))
        clickPart(w.wb, 0, RowPart::Remove);
    else
        QFAIL("unknown action");

    // Discarding must disable download, hide the summary and the save message, and empty the
    // status. Keeping must leave the status text exactly as it was.
    QCOMPARE(listSpy.count(), lists);
    QCOMPARE(previewSpy.count(), previews);
    QCOMPARE(resultSpy.count(), results);
    QCOMPARE(discardSpy.count(), discards ? 1 : 0);
    QCOMPARE(bool(w.wb.result()), !discards);
    QCOMPARE(w.find<QPushButton>("btnDownload")->isEnabled(), !discards);
    QCOMPARE(w.find<QWidget>("summaryPanel")->isVisible(), !discards);
    QCOMPARE(w.box("saveMsg")->isVisible(), !discards);
    QCOMPARE(w.box("status")->plainText(), discards ? QString() : statusBefore);
    if (action == QLatin1String("tabEnable"))
        QVERIFY(w.find<QWidget>("tabParams")->isVisible());
}

// Resizes are debounced by a 150 ms single-shot timer, so a burst of resizes redraws the preview
// and result only once.
void WorkbenchTest::resize_redrawsOnceAfterLastEvent() {
    Window w;
    w.loadTwo();
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(w.wb.result());
    QCOMPARE(w.wb.resizeTimer().interval(), 150);
    QVERIFY(w.wb.resizeTimer().isSingleShot());
    QSignalSpy previewSpy(&w.wb, &Workbench::previewRendered);
    QSignalSpy resultSpy(&w.wb, &Workbench::resultRendered);
    // Each resize starts the one pending redraw again, and redraws nothing itself.
    for (int i = 0; i < 10; ++i) {
        // The width shrinks by 10 px each time, from 900 down to 810, so each call is a real size
        // change.
        w.wb.resize(900 - 10 * i, 800);
        QVERIFY(w.wb.resizeTimer().isActive());
        QCOMPARE(previewSpy.count(), 0);
        QCOMPARE(resultSpy.count(), 0);
    }
    // When it comes, the redraw is one of each, and nothing is left pending.
    QTRY_COMPARE(previewSpy.count(), 1);
    QCOMPARE(resultSpy.count(), 1);
    QVERIFY(!w.wb.resizeTimer().isActive());
    QVERIFY(w.wb.result());
}

// Clicking the merge button is the trigger given to awaitMerge. On success, the status reports 1
// bar and 2 pieces, download is enabled, and the bar is named from the two piece marks.
void WorkbenchTest::merge_success_enablesDownload() {
    Window w;
    w.loadTwo();
    QVERIFY(w.find<QPushButton>("btnMerge")->isEnabled());
    QVERIFY(korvane::test::awaitMerge(
        w.wb, [&] { QTest::mouseClick(w.find<QPushButton>("btnMerge"), Qt::LeftButton); }));
    QVERIFY(w.wb.result());
    auto* status = w.box("status");
    QCOMPARE(status->look(), InlineMessage::Look::Ok);
    QCOMPARE(status->lead(),
             QStringLiteral("✓ Fusion réussie : 1 barre(s), 2 pièce(s). Testez sur un bout de rebut avant "
                            "production."));
    QCOMPARE(w.find<QPushButton>("btnDownload")->text(), QStringLiteral("Enregistrer le .nc1"));
    QVERIFY(w.find<QPushButton>("btnDownload")->isEnabled());
    QVERIFY(w.find<QWidget>("summaryPanel")->isVisible());
    QCOMPARE(w.wb.result()->bars.front().name, std::string("NEST_A1-B1"));
}

// With a 6096 mm stock and row 1 (B1, 2000 mm) set to quantity 3, the pieces total 1000 + 3 × 2000
// = 7000 mm. That is more than one bar, so distribution must give more than one bar, and the
// download label switches to the plural with the count.
void WorkbenchTest::merge_twoBars_labelCountsBars() {
    Window w;
    w.loadTwo();
    w.find<QComboBox>("stockSel")->setCurrentIndex(1); // 6096 mm
    NumberField* qty = w.wb.filePanel()->view()->quantityEditor(1);
    qty->setText(QStringLiteral("3"));
    QTest::keyClick(qty, Qt::Key_Return);
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY2(w.wb.result(), qPrintable(w.box("status")->plainText()));
    const auto bars = w.wb.result()->bars.size();
    QVERIFY(bars > 1);
    QCOMPARE(w.find<QPushButton>("btnDownload")->text(), QStringLiteral("Enregistrer les %1 .nc1").arg(bars));
}

// A first merge succeeds, then an unreadable kerf and a piece with another profile make the next
// merge fail. That failure must drop the earlier result.
void WorkbenchTest::merge_failure_showsOneError() {
    Window w;
    w.loadTwo();
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(w.wb.result());
    auto* kerf = w.find<NumberField>("kerf");
    // "abc" makes the kerf invalid, which gives one of the two expected plan errors.
    kerf->setText(QStringLiteral("abc"));
    // Kerf and profile errors together stay one message, shown without a list.
    w.reader.add(QStringLiteral("C.nc1"), [] {
        korvane::test::PieceText p;
        p.pos = "C1";
        p.profile = "HEA100";
        return pieceText(p);
    }());
    w.wb.handleFiles({QStringLiteral("/x/C.nc1")});
    // The third file loads just as the first two did, so wait until it is listed.
    QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(!w.wb.result());
    const Plan expected = plan(w.wb.files(), w.wb.getParams(), Unit::Mm);
    QCOMPARE(expected.errors.size(), std::size_t{2});
    auto* status = w.box("status");
    QCOMPARE(status->look(), InlineMessage::Look::Error);
    QCOMPARE(status->items(), QStringList());
    // The two plan errors come out as one lead joined by a space, with no items. This differs from
    // the two-item list showMessages builds for two separate errors.
    QCOMPARE(status->lead(), QStringLiteral("✕ %1 %2").arg(QString::fromStdString(expected.errors[0]),
                                                           QString::fromStdString(expected.errors[1])));
    QVERIFY(!w.find<QPushButton>("btnDownload")->isEnabled());
    // With no result, the download label is back to the singular.
    QCOMPARE(w.find<QPushButton>("btnDownload")->text(), QStringLiteral("Enregistrer le .nc1"));
    QVERIFY(!w.find<QWidget>("summaryPanel")->isVisible());
    QVERIFY(kerf->property("invalid").toBool());
}

// No text is registered for absent.nc1, so it cannot be read. It is still listed and merge is
// enabled, and the merge then reports that no piece is readable.
void WorkbenchTest::merge_allUnreadable_noPieceMessage() {
    Window w;
    w.wb.handleFiles({QStringLiteral("/x/absent.nc1")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{1});
    QVERIFY(w.find<QPushButton>("btnMerge")->isEnabled());
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QCOMPARE(w.box("status")->lead(), QStringLiteral("✕ Aucune pièce lisible à fusionner."));
}

QTEST_MAIN(WorkbenchTest)
#include "workbench_test.moc"
