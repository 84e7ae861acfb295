// The piece file list: adding files, reads off the window's thread, rows, moves, drags,
// quantities and removal, offscreen.

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fstream>

#include <report/theme.h>
#include <workbench/drop_zone.h>
#include <workbench/file_panel.h>
#include <workbench/file_row.h>
#include <workbench/message_box.h>
#include <workbench/number_field.h>
#include <workbench/row_button.h>
#include <workbench/text_line.h>
#include <workbench/workbench.h>
#include "gui_support.h"

using namespace korvane;
using korvane::test::FakeServices;
using korvane::test::HeldReader;
using korvane::test::names;
using korvane::test::pieceText;
using korvane::test::TextReader;

namespace {

struct Window : korvane::test::ShownWindow<> {
    // Loads readable pieces, one file per name, in this order.
    void load(const QStringList& files) {
        QStringList paths;
        for (const QString& f : files) {
            reader.add(f, pieceText(f.section(QLatin1Char('.'), 0, 0).toStdString()));
            paths.append(QStringLiteral("/pieces/") + f);
        }
        const std::size_t before = wb.files().size();
        wb.handleFiles(paths);
        QTRY_COMPARE(wb.files().size(), before + static_cast<std::size_t>(files.size()));
    }
    FileRow* row(int i) const { return wb.filePanel()->row(i); }
};

QMimeData* rowDrag(int index) {
    auto* mime = new QMimeData;
    mime->setText(QString::number(index));
    return mime;
}

// Sends a drag that enters row `index` and drops on it, the way the toolkit delivers them.
bool dropOn(FileRow* target, QMimeData* mime) {
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    if (!target->isDropTarget())
        return false;
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() && !target->isDropTarget();
}

} // namespace

class FileListTest final : public QObject {
    Q_OBJECT
private slots:
    void extensions_nc1AndNcAnyCase();
    void batch_landsWholeInGivenOrder();
    void batches_landEachOnItsOwn();
    void rows_showEntry();
    void rows_unreadableKeepsPlaceAndColour();
    void realReads_badFilesBecomeEntries();
    void moveFile_data();
    void moveFile();
    void arrows_moveAndDisable();
    void remove_lastEntryHidesPreview();
    void drag_data();
    void drag();
    void drag_rowsRefuseFilesAndZoneRefusesRows();
    void dropZone_dropAndKeys();
    void quantity_commits_data();
    void quantity_commits();
    void quantity_focusOutAndArrows();
    void narrowWindow_buttonsGoUnder();
};

void FileListTest::extensions_nc1AndNcAnyCase() {
    Window w;
    QSignalSpy discard(&w.wb, &Workbench::resultDiscarded);
    w.wb.handleFiles({QStringLiteral("/a/piece.nc1.bak"), QStringLiteral("/a/piece.txt"),
                      QStringLiteral("/a/nc1"), QStringLiteral("/a/piece.nc2")});
    QTest::qWait(20);
    QVERIFY(w.wb.files().empty());
    QCOMPARE(discard.count(), 0);
    QCOMPARE(w.wb.nextId(), 1);

    w.reader.add(QStringLiteral("PIECE.NC1"), pieceText("P"));
    w.reader.add(QStringLiteral("b2.Nc1"), pieceText("B2"));
    w.reader.add(QStringLiteral("c3.nc"), pieceText("C3"));
    w.reader.add(QStringLiteral("D4.NC"), pieceText("D4"));
    w.wb.handleFiles({QStringLiteral("/a/PIECE.NC1"), QStringLiteral("/a/skip.txt"),
                      QStringLiteral("/a/b2.Nc1"), QStringLiteral("/a/c3.nc"), QStringLiteral("/a/D4.NC")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{4});
    QCOMPARE(names(w.wb.files()), (QStringList{"PIECE.NC1", "b2.Nc1", "c3.nc", "D4.NC"}));
}

void FileListTest::batch_landsWholeInGivenOrder() {
    Window w;
    HeldReader reader;
    w.wb.setReader(reader.fn());
    QSignalSpy list(&w.wb, &Workbench::listRendered);
    w.wb.handleFiles({QStringLiteral("/p/A.nc1"), QStringLiteral("/p/B.nc1"), QStringLiteral("/p/C.nc1")});
    QCOMPARE(reader.pending(), 3); // every read starts at once
    QVERIFY(reader.complete(QStringLiteral("C.nc1"), pieceText("C")));
    QVERIFY(reader.complete(QStringLiteral("A.nc1"), pieceText("A")));
    QTest::qWait(20);
    QVERIFY(w.wb.files().empty()); // nothing shows before the last read of the batch
    QCOMPARE(list.count(), 0);
    QVERIFY(reader.complete(QStringLiteral("B.nc1"), pieceText("B")));
    QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "B.nc1", "C.nc1"}));
    // Ids are given as reads complete.
    QCOMPARE(w.wb.files()[0].id, 2);
    QCOMPARE(w.wb.files()[1].id, 3);
    QCOMPARE(w.wb.files()[2].id, 1);
    QCOMPARE(w.wb.nextId(), 4);
    QCOMPARE(list.count(), 1);
}

void FileListTest::batches_landEachOnItsOwn() {
    Window w;
    HeldReader reader;
    w.wb.setReader(reader.fn());
    w.wb.handleFiles({QStringLiteral("/p/A.nc1"), QStringLiteral("/p/B.nc1")});
    w.wb.handleFiles({QStringLiteral("/p/C.nc1")});
    QVERIFY(reader.complete(QStringLiteral("C.nc1"), pieceText("C")));
    QTRY_COMPARE(w.wb.files().size(), std::size_t{1});
    QVERIFY(reader.complete(QStringLiteral("B.nc1"), pieceText("B")));
    QVERIFY(reader.complete(QStringLiteral("A.nc1"), pieceText("A")));
    QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    QCOMPARE(names(w.wb.files()), (QStringList{"C.nc1", "A.nc1", "B.nc1"}));
}

void FileListTest::rows_showEntry() {
    Window w;
    korvane::test::PieceText cut;
    cut.pos = "B 12";
    cut.length = "2345.678";
    cut.qty = "3";
    cut.webStart = "45.0";
    cut.flangeStart = "";
    cut.webEnd = "-30";
    cut.flangeEnd = "0.000";
    cut.extraBlocks = "KA\r\n  1 2 3\r\nXY\r\n  4\r\nKA\r\n";
    w.reader.add(QStringLiteral("first.nc1"), pieceText("F1"));
    w.reader.add(QStringLiteral("cut.nc1"), pieceText(cut));
    w.wb.handleFiles({QStringLiteral("/p/first.nc1"), QStringLiteral("/p/cut.nc1")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{2});

    FileRow* row = w.row(1);
    QCOMPARE(row->handle()->text(), QStringLiteral("⋮⋮ 2."));
    QCOMPARE(row->handle()->toolTip(), QStringLiteral("Glisser pour réordonner"));
    QCOMPARE(row->nameLine()->text(), QStringLiteral("cut.nc1"));
    QCOMPARE(
        row->metaLine()->text(),
        QStringLiteral("Pièce B 12 | 2345.68 mm | IPE200 | coupe début 45.0° / 0°, coupe fin -30° / 0.000°"));
    QCOMPARE(row->metaLine()->swatch(), QColor(QStringLiteral("#3ecf8e")));
    QVERIFY(row->noteLine());
    QCOMPARE(row->noteLine()->color(), QColor(QStringLiteral("#e0a940")));
    QCOMPARE(row->noteLine()->text(),
             QStringLiteral("Blocs non pris en charge, ignorés à la fusion : KA, XY"));
    QCOMPARE(row->quantityField()->text(), QStringLiteral("3"));
    QCOMPARE(w.wb.files()[1].qty, 3);
    QCOMPARE(row->upButton()->accessibleName(), QStringLiteral("Monter"));
    QCOMPARE(row->downButton()->accessibleName(), QStringLiteral("Descendre"));
    QCOMPARE(row->removeButton()->accessibleName(), QStringLiteral("Retirer cut.nc1"));
    QCOMPARE(row->upButton()->text(), QStringLiteral("↑"));
    QCOMPARE(row->downButton()->text(), QStringLiteral("↓"));
    QCOMPARE(row->removeButton()->text(), QStringLiteral("✕"));
    QVERIFY(!w.row(0)->noteLine());
    QCOMPARE(w.row(0)->metaLine()->text(), QStringLiteral("Pièce F1 | 1000.00 mm | IPE200"));

    // The display unit rebuilds the rows; the meta line follows it.
    w.wb.findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentIndex(1);
    QVERIFY(w.row(0)->metaLine()->text().startsWith(QStringLiteral("Pièce F1 | ")));
    QVERIFY(!w.row(0)->metaLine()->text().contains(QStringLiteral("mm")));
}

void FileListTest::rows_unreadableKeepsPlaceAndColour() {
    Window w;
    w.reader.add(QStringLiteral("noST.nc1"), "garbage\r\n");
    w.reader.add(QStringLiteral("ok.nc1"), pieceText("K"));
    w.wb.handleFiles(
        {QStringLiteral("/p/noST.nc1"), QStringLiteral("/p/gone.nc1"), QStringLiteral("/p/ok.nc1")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    FileRow* bad = w.row(0);
    QVERIFY(bad->metaLine()->isHidden());
    QCOMPARE(bad->noteLine()->color(), QColor(QStringLiteral("#e06767")));
    QCOMPARE(bad->noteLine()->text(), QStringLiteral("noST.nc1 : bloc ST attendu en premier"));
    QCOMPARE(w.row(1)->noteLine()->text(), QStringLiteral("gone.nc1 : lecture du fichier impossible"));
    QCOMPARE(w.row(1)->handle()->text(), QStringLiteral("⋮⋮ 2."));
    // The readable entry keeps the colour of its place: the third of the palette.
    QCOMPARE(w.row(2)->metaLine()->swatch(), QColor(QString::fromLatin1(PALETTE[2].data())));
    QCOMPARE(w.wb.files()[0].qty, 1);
    QVERIFY(w.wb.findChild<QPushButton*>(QStringLiteral("btnMerge"))->isEnabled());
}

// The real reader, on the thread pool: missing, empty, binary, huge and BOM-marked files.
void FileListTest::realReads_badFilesBecomeEntries() {
    FakeServices services;
    Workbench wb(services);
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("empty.nc1"), {});
    QByteArray binary(50 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < binary.size(); i += 7)
        binary[i] = char(i * 131);
    write(QStringLiteral("huge.nc1"), binary);
    const std::string text = pieceText("U1");
    QByteArray utf16(QByteArray::fromHex("FFFE"));
    const QString wide = QString::fromStdString(text);
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    write(QStringLiteral("utf16.nc1"), utf16);
    write(QStringLiteral("bom8.nc1"), QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(text));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.nc1")));
    const QStringList paths{
        dir.filePath(QStringLiteral("missing.nc1")), dir.filePath(QStringLiteral("empty.nc1")),
        dir.filePath(QStringLiteral("huge.nc1")),    dir.filePath(QStringLiteral("utf16.nc1")),
        dir.filePath(QStringLiteral("bom8.nc1")),    dir.filePath(QStringLiteral("folder.nc1"))};
    wb.handleFiles(paths);
    QTRY_COMPARE_WITH_TIMEOUT(wb.files().size(), std::size_t{6}, 60000);
    const auto& f = wb.files();
    QCOMPARE(QString::fromStdString(*f[0].parseErr),
             QStringLiteral("missing.nc1 : lecture du fichier impossible"));
    QCOMPARE(QString::fromStdString(*f[1].parseErr),
             QStringLiteral("empty.nc1 : bloc ST attendu en premier"));
    QVERIFY(!f[2].parsed);
    QVERIFY(f[2].parseErr);
    QVERIFY(f[3].parsed);
    QCOMPARE(f[3].parsed->pos_name, std::string("U1"));
    QVERIFY(f[4].parsed);
    QVERIFY(f[4].content.rfind("ST", 0) == 0);
    QCOMPARE(QString::fromStdString(*f[5].parseErr),
             QStringLiteral("folder.nc1 : lecture du fichier impossible"));
}

void FileListTest::moveFile_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    QTest::addRow("first to third") << 0 << 2 << "B C A D";
    QTest::addRow("last to second") << 3 << 1 << "A D B C";
    QTest::addRow("down one") << 1 << 2 << "A C B D";
    QTest::addRow("to the end") << 0 << 3 << "B C D A";
    QTest::addRow("onto itself") << 2 << 2 << "";
    QTest::addRow("above the first") << 0 << -1 << "";
    QTest::addRow("below the last") << 3 << 4 << "";
}

void FileListTest::moveFile() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);
    Window w;
    w.load({"A.nc1", "B.nc1", "C.nc1", "D.nc1"});
    QSignalSpy list(&w.wb, &Workbench::listRendered);
    QSignalSpy discard(&w.wb, &Workbench::resultDiscarded);
    w.wb.moveFile(from, to);
    if (order.isEmpty()) {
        // A move that changes nothing changes nothing at all.
        QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "B.nc1", "C.nc1", "D.nc1"}));
        QCOMPARE(list.count(), 0);
        QCOMPARE(discard.count(), 0);
        return;
    }
    QStringList want;
    for (const QString& n : order.split(QLatin1Char(' ')))
        want.append(n + QStringLiteral(".nc1"));
    QCOMPARE(names(w.wb.files()), want);
    QCOMPARE(list.count(), 1);
    QCOMPARE(discard.count(), 1);
    // Rows and colours follow the new places.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w.row(i)->nameLine()->text(), want[i]);
        QCOMPARE(w.row(i)->metaLine()->swatch(), QColor(QString::fromLatin1(PALETTE[std::size_t(i)].data())));
    }
}

void FileListTest::arrows_moveAndDisable() {
    Window w;
    w.load({"A.nc1", "B.nc1", "C.nc1"});
    QVERIFY(!w.row(0)->upButton()->isEnabled());
    QVERIFY(w.row(0)->downButton()->isEnabled());
    QVERIFY(w.row(1)->upButton()->isEnabled());
    QVERIFY(!w.row(2)->downButton()->isEnabled());
    // Made after the parameters, the rows' controls still follow the drop zone for Tab.
    const auto next = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    QCOMPARE(next(w.wb.filePanel()->dropZone()), static_cast<QWidget*>(w.row(0)->upButton()));
    QCOMPARE(next(w.row(0)->removeButton()), static_cast<QWidget*>(w.row(1)->upButton()));
    QCOMPARE(next(w.row(2)->removeButton())->objectName(), QStringLiteral("kerf"));
    QTest::mouseClick(w.row(0)->downButton(), Qt::LeftButton);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "A.nc1", "C.nc1"}));
    QTest::mouseClick(w.row(2)->upButton(), Qt::LeftButton);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "C.nc1", "A.nc1"}));
    QVERIFY(!w.row(0)->upButton()->isEnabled());
    QVERIFY(w.row(1)->downButton()->isEnabled());
    QVERIFY(!w.row(2)->downButton()->isEnabled());
}

void FileListTest::remove_lastEntryHidesPreview() {
    Window w;
    w.load({"A.nc1", "B.nc1"});
    auto* preview = w.wb.findChild<QWidget*>(QStringLiteral("previewPanel"));
    auto* merge = w.wb.findChild<QPushButton*>(QStringLiteral("btnMerge"));
    QVERIFY(preview->isVisible());
    QTest::mouseClick(w.row(0)->removeButton(), Qt::LeftButton);
    QCOMPARE(names(w.wb.files()), QStringList{"B.nc1"});
    QCOMPARE(w.wb.filePanel()->rowCount(), 1);
    QVERIFY(!w.row(0)->upButton()->isEnabled());
    QVERIFY(!w.row(0)->downButton()->isEnabled());
    QTest::mouseClick(w.row(0)->removeButton(), Qt::LeftButton);
    QVERIFY(w.wb.files().empty());
    QVERIFY(!preview->isVisible());
    QVERIFY(!merge->isEnabled());
    QVERIFY(!w.wb.findChild<QWidget*>(QStringLiteral("filelist"))->isVisible());
    // Ids are never reused.
    w.load({"C.nc1"});
    QCOMPARE(w.wb.files()[0].id, 3);
}

void FileListTest::drag_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<QStringList>("order");
    QTest::addRow("A onto C") << 0 << 2 << QStringList{"B.nc1", "C.nc1", "A.nc1", "D.nc1"};
    QTest::addRow("D onto B") << 3 << 1 << QStringList{"A.nc1", "D.nc1", "B.nc1", "C.nc1"};
    QTest::addRow("B onto itself") << 1 << 1 << QStringList{"A.nc1", "B.nc1", "C.nc1", "D.nc1"};
}

void FileListTest::drag() {
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(QStringList, order);
    Window w;
    w.load({"A.nc1", "B.nc1", "C.nc1", "D.nc1"});
    FilePanel* panel = w.wb.filePanel();
    panel->beginRowDrag(from);
    QCOMPARE(panel->dragIdx(), std::optional<int>(from));
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w.row(from)->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.4);
    std::unique_ptr<QMimeData> mime(rowDrag(from));
    QVERIFY(dropOn(w.row(onto), mime.get()));
    panel->endRowDrag();
    QCOMPARE(names(w.wb.files()), order);
    QVERIFY(!panel->dragIdx());
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!w.row(i)->graphicsEffect());
        QVERIFY(!w.row(i)->isDropTarget());
    }
}

void FileListTest::drag_rowsRefuseFilesAndZoneRefusesRows() {
    Window w;
    w.load({"A.nc1", "B.nc1"});
    // A drag of files (from the desktop) over a row: no row drag is under way.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/p/Z.nc1"))});
    files.setText(QStringLiteral("0"));
    QVERIFY(!dropOn(w.row(1), &files));
    QVERIFY(!w.row(1)->isDropTarget());
    // A row's drag over the drop zone carries no file.
    auto* zone = w.wb.filePanel()->dropZone();
    std::unique_ptr<QMimeData> row(rowDrag(0));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, row.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &enter);
    QVERIFY(!enter.isAccepted());
    QVERIFY(!zone->dragLook());
    // After a cancelled drag nothing moved and the rows are whole again.
    w.wb.filePanel()->beginRowDrag(1);
    w.wb.filePanel()->endRowDrag();
    QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "B.nc1"}));
    QVERIFY(!w.row(1)->graphicsEffect());
}

void FileListTest::dropZone_dropAndKeys() {
    Window w;
    w.reader.add(QStringLiteral("Z.nc1"), pieceText("Z"));
    auto* zone = w.wb.filePanel()->dropZone();
    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/p/Z.nc1")), QUrl::fromLocalFile(QStringLiteral("/p/z.txt"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(zone->dragLook());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &drop);
    QVERIFY(!zone->dragLook());
    QTRY_COMPARE(names(w.wb.files()), QStringList{"Z.nc1"});

    // Click, Enter and Space open the picker; each choice adds its files again.
    int opened = 0;
    w.wb.filePanel()->setPicker([&opened] {
        ++opened;
        return QStringList{QStringLiteral("/p/Z.nc1")};
    });
    QTest::keyClick(zone, Qt::Key_Space);
    QTest::keyClick(zone, Qt::Key_Return);
    QTest::mouseClick(zone, Qt::LeftButton);
    QCOMPARE(opened, 3);
    QTRY_COMPARE(w.wb.files().size(), std::size_t{4});
    w.wb.filePanel()->setPicker([] { return QStringList(); });
    QTest::keyClick(zone, Qt::Key_Enter);
    QTest::qWait(20);
    QCOMPARE(w.wb.files().size(), std::size_t{4});
}

void FileListTest::quantity_commits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("qty");
    QTest::addRow("zero") << "0" << qint64(1);
    QTest::addRow("negative") << "-3" << qint64(1);
    QTest::addRow("empty") << "" << qint64(1);
    QTest::addRow("decimal") << "2.5" << qint64(2);
    QTest::addRow("exponent") << "1e3" << qint64(1);
    QTest::addRow("text") << "x" << qint64(1);
    QTest::addRow("plain") << "7" << qint64(7);
    QTest::addRow("huge") << "99999999999999999999999" << qint64(std::numeric_limits<std::int64_t>::max());
}

void FileListTest::quantity_commits() {
    QFETCH(QString, typed);
    QFETCH(qint64, qty);
    Window w;
    w.load({"A.nc1", "B.nc1"});
    showMessages(w.wb.findChild<MessageBox*>(QStringLiteral("saveMsg")), {}, {}, "✓ Enregistré : x");
    QSignalSpy list(&w.wb, &Workbench::listRendered);
    QSignalSpy preview(&w.wb, &Workbench::previewRendered);
    QSignalSpy discard(&w.wb, &Workbench::resultDiscarded);
    FileRow* row = w.row(1);
    NumberField* field = row->quantityField();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), typed); // typed text is never refused
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(qty));
    QCOMPARE(field->text(), QString::number(qty));
    QCOMPARE(discard.count(), 1);
    QCOMPARE(preview.count(), 1);
    QCOMPARE(list.count(), 0); // the row is not rebuilt
    QCOMPARE(w.row(1), row);
    QVERIFY(!w.wb.findChild<QWidget*>(QStringLiteral("saveMsg"))->isVisible());
    QCOMPARE(w.wb.files()[0].qty, std::int64_t(1));
}

void FileListTest::quantity_focusOutAndArrows() {
    Window w;
    w.load({"A.nc1", "B.nc1"});
    QVERIFY(QTest::qWaitForWindowActive(&w.wb));
    NumberField* field = w.row(0)->quantityField();
    QSignalSpy discard(&w.wb, &Workbench::resultDiscarded);
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("5"));
    QCOMPARE(discard.count(), 0); // typing alone commits nothing
    w.row(1)->quantityField()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(w.wb.files()[0].qty, std::int64_t(5));
    QCOMPARE(discard.count(), 1);
    // Leaving again without a change commits nothing more.
    field->setFocus(Qt::TabFocusReason);
    w.row(1)->quantityField()->setFocus(Qt::TabFocusReason);
    QCOMPARE(discard.count(), 1);
    // Each arrow step is a commit of its own.
    w.row(1)->quantityField()->stepUp();
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(2));
    w.row(1)->quantityField()->stepUp();
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(3));
    w.row(1)->quantityField()->stepDown();
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(2));
    QCOMPARE(discard.count(), 4);
}

void FileListTest::narrowWindow_buttonsGoUnder() {
    Window w;
    w.load({"A.nc1"});
    FileRow* row = w.row(0);
    const auto below = [row] {
        return row->removeButton()->geometry().top() > row->nameLine()->geometry().bottom();
    };
    QTRY_VERIFY(!below());
    w.wb.resize(600, 700);
    QTRY_VERIFY(below());
    QVERIFY(row->removeButton()->geometry().right() > row->width() - 30);
    w.wb.resize(601, 700);
    QTRY_VERIFY(!below());
}

QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
