// The piece file list: adding files, reads off the window's thread, rows, moves, drags,
// quantities and removal, the keyboard, the pointer and assistive technologies, offscreen.

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFocusFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include <fstream>

#include <report/theme.h>
#include <workbench/workbench.h>
#include "file_list/drop_zone.h"
#include "file_list/file_list_delegate.h"
#include "file_list/file_list_model.h"
#include "file_list/file_list_view.h"
#include "file_list/file_panel.h"
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/style.h"
#include "kit/window_style.h"

using namespace korvane;
using korvane::test::clickPart;
using korvane::test::FakeServices;
using korvane::test::HeldReader;
using korvane::test::names;
using korvane::test::pieceText;
using korvane::test::TextReader;

namespace {

// Builds on ShownWindow, whose wb, reader and services members the helpers use. The helpers feed
// pieces through the window's text reader, wait for them to land, and reach the panel's model,
// view, delegate and painted pixels. Each test creates its own Window.
struct Window : korvane::test::ShownWindow<> {
    // Loads readable pieces, one file per name, in this order.
    void load(const QStringList& files) {
        // Each name becomes a path under /pieces/, and the reader is keyed by the bare name. For
        // "A.nc1", section() keeps the text before the first dot, so the piece text is built for
        // "A".
        QStringList paths;
        for (const QString& f : files) {
            reader.add(f, pieceText(f.section(QLatin1Char('.'), 0, 0).toStdString()));
            paths.append(QStringLiteral("/pieces/") + f);
        }
        // Counting from the size before the call lets a test load more files into a list that
        // already has entries. The remove and folder tests do this.
        const std::size_t before = wb.files().size();
        wb.handleFiles(paths);
        // Reads land asynchronously, so the comparison polls until exactly this batch has been
        // added.
        QTRY_COMPARE(wb.files().size(), before + static_cast<std::size_t>(files.size()));
        // Geometry and pixel checks right after a load need the list's final height, not the one
        // it had before the layout caught up.
        settle();
    }
    // Waits for the window's layout to give the list its height.
    void settle() const { QTRY_COMPARE(view()->height(), view()->heightForWidth(view()->width())); }
    FileListView* view() const { return wb.filePanel()->view(); }
    // The model has a single column, so a row's index is always in column 0.
    QModelIndex at(int row) const { return wb.filePanel()->model()->index(row, 0); }
    // When a role has no value, the result is an empty string. The unreadable-row checks rely on
    // this.
    QString text(int row, int role = Qt::DisplayRole) const { return at(row).data(role).toString(); }
    // An unset role gives an invalid QColor, which is how a row without a swatch shows.
    QColor colour(int row, int role) const { return at(row).data(role).value<QColor>(); }
    // Lays the row out at the viewport's current width. The rects come back relative to the row,
    // which is why the tooltip check adds rowRect's top-left to them.
    RowGeometry geometry(int row) const {
        return view()->delegate()->geometry(at(row), view()->viewport()->width());
    }
    void click(int row, RowPart part) { clickPart(wb, row, part); }
    // The file panel as painted, the list in it.
    QImage picture() const { return wb.filePanel()->grab().toImage(); }
    // The picture is a grab of the whole panel, so a viewport point must be mapped into the
    // panel's coordinates before its pixel is read.
    QColor pixel(const QImage& image, QPoint inViewport) const {
        return image.pixelColor(view()->viewport()->mapTo(wb.filePanel(), inViewport));
    }
    // Moves the pointer over the list without a button pressed.
    void hover(QPoint inViewport) const {
        // sendEvent delivers the move synchronously. The view's hover state is therefore already
        // updated when this returns.
        QMouseEvent move(QEvent::MouseMove, inViewport, view()->viewport()->mapToGlobal(inViewport),
                         Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(view()->viewport(), &move);
    }
};

// Mixes two theme colours channel by channel and ignores alpha. With an opacity of 0.4 each
// channel is 0.4 × over + 0.6 × under, the colour expected for the dragged row painted at 40 %
// over the panel.
QColor blend(std::string_view over, std::string_view under, double opacity) {
    const QColor a = themeColor(over);
    const QColor b = themeColor(under);
    return QColor::fromRgbF(float(a.redF() * opacity + b.redF() * (1 - opacity)),
                            float(a.greenF() * opacity + b.greenF() * (1 - opacity)),
                            float(a.blueF() * opacity + b.blueF() * (1 - opacity)));
}

// Allows one step per channel, so rounding in blended painting does not fail a check. Alpha is not
// compared.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

// The drag carries the row's place as decimal text, the same form the model's mimeData produces
// for row 1 ("1"). The caller owns the returned object, and the tests hold it in a unique_ptr.
QMimeData* rowDrag(int index) {
    auto* mime = new QMimeData;
    mime->setText(QString::number(index));
    return mime;
}

// Sends a drag that enters row `row`, moves over it and drops on it, the way the toolkit
// delivers them; the row must show the target border under the drag and lose it on the drop.
bool dropOn(FileListView* view, int row, QMimeData* mime) {
    // Uses the centre of the row rect, in the viewport's coordinates, since every event goes to
    // the viewport.
    const QPoint at = view->rowRect(row).center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &enter);
    // A refused enter ends the drag here, as the toolkit sends no moves after it.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &move);
    // The move must be accepted and must have set the target to exactly this row, or the border
    // check that follows would test the wrong row.
    if (!move.isAccepted() || view->dropTarget() != row)
        return false;
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &drop);
    // After the drop the target resets to -1, which is how the border's removal is checked.
    return drop.isAccepted() && view->dropTarget() == -1;
}

// Walks list, row, part and returns null as soon as one level is missing, so callers can QVERIFY
// the result. In the accessibility cases, part 0 is "Monter", 1 "Descendre", 2 the quantity and 3
// the remove button.
QAccessibleInterface* accessiblePart(FileListView* view, int row, int part) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* item = list ? list->child(row) : nullptr;
    return item ? item->child(part) : nullptr;
}

} // namespace

class FileListTest final : public QObject {
    Q_OBJECT
private slots:
    void extensions_nc1AndNcAnyCase();
    void batch_landsWholeInGivenOrder();
    void batches_landEachOnItsOwn();
    void model_passesModelTester();
    void rows_showEntry();
    void rows_unreadableKeepsPlaceAndColour();
    void realReads_badFilesBecomeEntries();
    // QTest calls each _data slot to build a table, then runs the matching slot once for each of
    // its rows.
    void moveFile_data();
    void moveFile();
    void arrows_moveAndDisable();
    void keyboard_tabOrderKeysAndRing();
    void pointer_cursorsHoverAndTip();
    void accessible_namesStatesAndActions();
    void remove_lastEntryHidesPreview();
    void drag_data();
    void drag();
    void drag_rowsRefuseFilesAndZoneRefusesRows();
    void drag_nearTheViewsEdgesScrollsThePage();
    void dropZone_dropAndKeys();
    void folder_addsItsPieceFiles_data();
    void folder_addsItsPieceFiles();
    void quantity_commits_data();
    void quantity_commits();
    void quantity_focusOutAndArrows();
    void quantity_paintedFieldMatchesEditor_data();
    void quantity_paintedFieldMatchesEditor();
    void narrowWindow_buttonsGoUnder();
    void listShowsAllItsRows_theWheelScrollsTheColumn();
    void rows_quickHeightsMatchLaidOutRows();
    void rows_namesAlignedWhateverTheNumber();
};

void FileListTest::extensions_nc1AndNcAnyCase() {
    // The first batch has no .nc1 or .nc name. The batch must leave no entry, must not discard a
    // result and must not consume an id.
    Window w;
    QSignalSpy discard(&w.wb, &Workbench::resultDiscarded);
    w.wb.handleFiles({QStringLiteral("/a/piece.nc1.bak"), QStringLiteral("/a/piece.txt"),
                      QStringLiteral("/a/nc1"), QStringLiteral("/a/piece.nc2")});
    // A fixed wait rather than a polling check, because the expected outcome is that nothing
    // arrives.
    QTest::qWait(20);
    QVERIFY(w.wb.files().empty());
    QCOMPARE(discard.count(), 0);
    QCOMPARE(w.wb.nextId(), 1);

    // The extension check ignores case: .NC1, .Nc1, .nc and .NC are all accepted.
    w.reader.add(QStringLiteral("PIECE.NC1"), pieceText("P"));
    w.reader.add(QStringLiteral("b2.Nc1"), pieceText("B2"));
    w.reader.add(QStringLiteral("c3.nc"), pieceText("C3"));
    w.reader.add(QStringLiteral("D4.NC"), pieceText("D4"));
    // skip.txt has no reader entry. A path that passed the filter would still become an unreadable
    // row, as gone.nc1 does in rows_unreadableKeepsPlaceAndColour, so four entries prove the
    // filter ran before any read.
    w.wb.handleFiles({QStringLiteral("/a/PIECE.NC1"), QStringLiteral("/a/skip.txt"),
                      QStringLiteral("/a/b2.Nc1"), QStringLiteral("/a/c3.nc"), QStringLiteral("/a/D4.NC")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{4});
    // The batch order is kept, and names keep their case.
    QCOMPARE(names(w.wb.files()), (QStringList{"PIECE.NC1", "b2.Nc1", "c3.nc", "D4.NC"}));
}

void FileListTest::batch_landsWholeInGivenOrder() {
    Window w;
    // The held reader keeps each read pending until complete() is called, so the test chooses the
    // order in which reads finish.
    HeldReader reader;
    w.wb.loader()->setReader(reader.fn());
    QSignalSpy list(&w.wb, &Workbench::listRendered);
    w.wb.handleFiles({QStringLiteral("/p/A.nc1"), QStringLiteral("/p/B.nc1"), QStringLiteral("/p/C.nc1")});
    // All three reads are pending at once, so they are not started one after another.
    QCOMPARE(reader.pending(), 3); // every read starts at once
    // C and A finish first, out of the given order.
    QVERIFY(reader.complete(QStringLiteral("C.nc1"), pieceText("C")));
    QVERIFY(reader.complete(QStringLiteral("A.nc1"), pieceText("A")));
    // Gives any early landing a chance to show before the check that nothing has.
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
    // A whole batch renders the list once, not once per file.
    QCOMPARE(list.count(), 1);
}

void FileListTest::batches_landEachOnItsOwn() {
    Window w;
    HeldReader reader;
    w.wb.loader()->setReader(reader.fn());
    // Two batches are started before any read finishes.
    w.wb.handleFiles({QStringLiteral("/p/A.nc1"), QStringLiteral("/p/B.nc1")});
    w.wb.handleFiles({QStringLiteral("/p/C.nc1")});
    QVERIFY(reader.complete(QStringLiteral("C.nc1"), pieceText("C")));
    // The second batch lands alone while the first is still waiting on A and B.
    QTRY_COMPARE(w.wb.files().size(), std::size_t{1});
    QVERIFY(reader.complete(QStringLiteral("B.nc1"), pieceText("B")));
    QVERIFY(reader.complete(QStringLiteral("A.nc1"), pieceText("A")));
    QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    // The first batch is appended whole once its last read finishes, after the batch that finished
    // earlier.
    QCOMPARE(names(w.wb.files()), (QStringList{"C.nc1", "A.nc1", "B.nc1"}));
}

void FileListTest::rows_showEntry() {
    Window w;
    // PieceText fields hold the raw text that goes into the piece file.
    korvane::test::PieceText cut;
    cut.pos = "B 12";
    cut.length = "2345.678";
    cut.qty = "3";
    cut.webStart = "45.0";
    // An empty flange start shows as "0°" in the meta line. The other angles keep their text as
    // written: "-30" gives "-30°" and "0.000" gives "0.000°".
    cut.flangeStart = "";
    cut.webEnd = "-30";
    cut.flangeEnd = "0.000";
    // The block list names KA twice. The note lists each unsupported block once, in the order
    // first met: "KA, XY".
    cut.extraBlocks = "KA\r\n  1 2 3\r\nXY\r\n  4\r\nKA\r\n";
    w.reader.add(QStringLiteral("first.nc1"), pieceText("F1"));
    w.reader.add(QStringLiteral("cut.nc1"), pieceText(cut));
    w.wb.handleFiles({QStringLiteral("/p/first.nc1"), QStringLiteral("/p/cut.nc1")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{2});

    // The handle shows the dots and the 1-based place, so row 1 reads "2.".
    QCOMPARE(w.text(1, FileListModel::HandleRole), QStringLiteral("⋮⋮ 2."));
    QCOMPARE(w.text(1), QStringLiteral("cut.nc1"));
    QCOMPARE(
        w.text(1, FileListModel::MetaRole),
        QStringLiteral("Pièce B 12 | 2345.68 mm | IPE200 | coupe début 45.0° / 0°, coupe fin -30° / 0.000°"));
    QCOMPARE(w.colour(1, FileListModel::SwatchRole), QColor(QStringLiteral("#3ecf8e")));
    // A note about unsupported blocks has this colour, while read or parse errors use #e06767 (see
    // the unreadable-row test).
    QCOMPARE(w.colour(1, FileListModel::NoteColorRole), QColor(QStringLiteral("#e0a940")));
    QCOMPARE(w.text(1, FileListModel::NoteRole),
             QStringLiteral("Blocs non pris en charge, ignorés à la fusion : KA, XY"));
    // A note line gets a rect only when there is a note. Row 0, which has none, gets an empty one.
    QVERIFY(!w.geometry(1).note.isEmpty());
    QCOMPARE(w.view()->quantityEditor(1)->text(), QStringLiteral("3"));
    QCOMPARE(w.wb.files()[1].qty, 3);
    QCOMPARE(FileListDelegate::partText(RowPart::Up), QStringLiteral("↑"));
    QCOMPARE(FileListDelegate::partText(RowPart::Down), QStringLiteral("↓"));
    QCOMPARE(FileListDelegate::partText(RowPart::Remove), QStringLiteral("✕"));
    QVERIFY(w.text(0, FileListModel::NoteRole).isEmpty());
    QVERIFY(w.geometry(0).note.isEmpty());
    // Row 0 comes from pieceText's defaults, and its meta line has no cut section.
    QCOMPARE(w.text(0, FileListModel::MetaRole), QStringLiteral("Pièce F1 | 1000.00 mm | IPE200"));
    // The lines stand one under the other, 2 px apart, right of the handle.
    const RowGeometry g = w.geometry(1);
    // QRect::bottom() is top + height − 1, so the next line's top is bottom + 1 + the 2 px gap.
    QCOMPARE(g.meta.top(), g.name.bottom() + 1 + 2);
    QCOMPARE(g.note.top(), g.meta.bottom() + 1 + 2);
    // right() is likewise inclusive, so the name starts 10 px past the handle's last pixel.
    QCOMPARE(g.name.left(), g.handle.right() + 1 + 10);

    // The display unit rebuilds the rows; the meta line follows it.
    w.wb.findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentIndex(1);
    // After the unit combo switches to its second entry, the meta line keeps its prefix and loses
    // "mm", which shows that the rows were rebuilt.
    QVERIFY(w.text(0, FileListModel::MetaRole).startsWith(QStringLiteral("Pièce F1 | ")));
    QVERIFY(!w.text(0, FileListModel::MetaRole).contains(QStringLiteral("mm")));
}

void FileListTest::rows_unreadableKeepsPlaceAndColour() {
    Window w;
    // The text does not start with an ST block, so it reads but fails to parse. gone.nc1 has no
    // reader entry, so its read fails.
    w.reader.add(QStringLiteral("noST.nc1"), "garbage\r\n");
    w.reader.add(QStringLiteral("ok.nc1"), pieceText("K"));
    w.wb.handleFiles(
        {QStringLiteral("/p/noST.nc1"), QStringLiteral("/p/gone.nc1"), QStringLiteral("/p/ok.nc1")});
    // Both failures still become entries, one per path, in the given order.
    QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    QVERIFY(w.text(0, FileListModel::MetaRole).isEmpty());
    QVERIFY(w.geometry(0).meta.isEmpty());
    // A row that could not be parsed has no swatch and no meta line. Its note carries the error in
    // the error colour.
    QVERIFY(!w.colour(0, FileListModel::SwatchRole).isValid());
    QCOMPARE(w.colour(0, FileListModel::NoteColorRole), QColor(QStringLiteral("#e06767")));
    QCOMPARE(w.text(0, FileListModel::NoteRole), QStringLiteral("noST.nc1 : bloc ST attendu en premier"));
    QCOMPARE(w.text(1, FileListModel::NoteRole), QStringLiteral("gone.nc1 : lecture du fichier impossible"));
    // An unreadable row is numbered like any other.
    QCOMPARE(w.text(1, FileListModel::HandleRole), QStringLiteral("⋮⋮ 2."));
    // The readable entry keeps the colour of its place: the third of the palette.
    QCOMPARE(w.colour(2, FileListModel::SwatchRole), QColor(QString::fromLatin1(PALETTE[2].data())));
    // An unreadable entry starts at quantity 1, like any new entry.
    QCOMPARE(w.wb.files()[0].qty, 1);
    QVERIFY(w.wb.findChild<QPushButton*>(QStringLiteral("btnMerge"))->isEnabled());
}

// The real reader, on the thread pool: missing, empty, binary, huge and BOM-marked files.
void FileListTest::realReads_badFilesBecomeEntries() {
    // This test has no Window and no test reader, so the workbench reads real files on disk.
    FakeServices services;
    Workbench wb(services);
    QTemporaryDir dir;
    // The QFile closes when it goes out of scope at the end of each call, so the bytes are on disk
    // before handleFiles runs.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("empty.nc1"), {});
    // The buffer holds 50 MiB of zeros, and every 7th byte is set to the low byte of i × 131,
    // which makes the content binary. The file is expected to load without a parse and with an
    // error.
    QByteArray binary(50 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < binary.size(); i += 7)
        binary[i] = char(i * 131);
    write(QStringLiteral("huge.nc1"), binary);
    const std::string text = pieceText("U1");
    // FF FE is the UTF-16 little-endian byte order mark. The piece text's UTF-16 code units follow
    // it, and the test expects the reader to decode them and parse position U1.
    QByteArray utf16(QByteArray::fromHex("FFFE"));
    const QString wide = QString::fromStdString(text);
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    write(QStringLiteral("utf16.nc1"), utf16);
    // EF BB BF is the UTF-8 byte order mark. The check on f[4] shows that the stored content
    // starts at "ST", with the mark gone.
    write(QStringLiteral("bom8.nc1"), QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(text));
    // A folder, even one named like a piece file, stands for the piece files inside it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.nc1")));
    write(QStringLiteral("folder.nc1/inside.nc1"), QByteArray::fromStdString(pieceText("F1")));
    const QStringList paths{
        dir.filePath(QStringLiteral("missing.nc1")), dir.filePath(QStringLiteral("empty.nc1")),
        dir.filePath(QStringLiteral("huge.nc1")),    dir.filePath(QStringLiteral("utf16.nc1")),
        dir.filePath(QStringLiteral("bom8.nc1")),    dir.filePath(QStringLiteral("folder.nc1"))};
    wb.handleFiles(paths);
    // Six paths give six entries: the missing and empty files become entries, and the folder
    // becomes its one file. The long timeout covers reading the 50 MiB file on the pool.
    QTRY_COMPARE_WITH_TIMEOUT(wb.files().size(), std::size_t{6}, 60000);
    const auto& f = wb.files();
    // parseErr is dereferenced here, so the test expects a missing file to always carry an error
    // message.
    QCOMPARE(QString::fromStdString(*f[0].parseErr),
             QStringLiteral("missing.nc1 : lecture du fichier impossible"));
    QCOMPARE(QString::fromStdString(*f[1].parseErr),
             QStringLiteral("empty.nc1 : bloc ST attendu en premier"));
    QVERIFY(!f[2].parsed);
    QVERIFY(f[2].parseErr);
    QVERIFY(f[3].parsed);
    QCOMPARE(f[3].parsed->pos_name, std::string("U1"));
    QVERIFY(f[4].parsed);
    // rfind with position 0 only matches at the start, so this is a starts-with check.
    QVERIFY(f[4].content.rfind("ST", 0) == 0);
    QCOMPARE(f[5].name, std::string("inside.nc1"));
    QVERIFY(f[5].parsed);
}

void FileListTest::moveFile_data() {
    // The order column lists the expected stems separated by spaces. An empty order means the move
    // must leave everything as it was.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    // For 0 → 2, A is taken out and put at index 2 of B C D, which gives B C A D. For 3 → 1, D
    // goes to index 1, which gives A D B C.
    QTest::addRow("first to third") << 0 << 2 << "B C A D";
    QTest::addRow("last to second") << 3 << 1 << "A D B C";
    QTest::addRow("down one") << 1 << 2 << "A C B D";
    QTest::addRow("to the end") << 0 << 3 << "B C D A";
    QTest::addRow("onto itself") << 2 << 2 << "";
    // -1 and 4 lie outside the four rows, and 2 → 2 changes nothing. All three must be ignored.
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
    // A move that changes nothing must not render the list or discard a result.
    if (order.isEmpty()) {
        // A move that changes nothing changes nothing at all.
        QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "B.nc1", "C.nc1", "D.nc1"}));
        QCOMPARE(list.count(), 0);
        QCOMPARE(discard.count(), 0);
        return;
    }
    QStringList want;
    // Rebuilds the full names from the stems, so "B C A D" becomes B.nc1, C.nc1, A.nc1, D.nc1.
    for (const QString& n : order.split(QLatin1Char(' ')))
        want.append(n + QStringLiteral(".nc1"));
    QCOMPARE(names(w.wb.files()), want);
    // A real move renders the list once and discards the previous result once.
    QCOMPARE(list.count(), 1);
    QCOMPARE(discard.count(), 1);
    // Rows and colours follow the new places.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w.text(i), want[i]);
        // The handle number follows the new place, 1-based.
        QCOMPARE(w.text(i, FileListModel::HandleRole), QStringLiteral("⋮⋮ %1.").arg(i + 1));
        // The swatch follows the place too, so a moved file takes the colour of its new row.
        QCOMPARE(w.colour(i, FileListModel::SwatchRole),
                 QColor(QString::fromLatin1(PALETTE[std::size_t(i)].data())));
    }
}

void FileListTest::arrows_moveAndDisable() {
    Window w;
    w.load({"A.nc1", "B.nc1", "C.nc1"});
    FileListView* view = w.view();
    // Only the ends are disabled: Up on the first row and Down on the last.
    QVERIFY(!view->partEnabled(0, RowPart::Up));
    QVERIFY(view->partEnabled(0, RowPart::Down));
    QVERIFY(view->partEnabled(1, RowPart::Up));
    QVERIFY(!view->partEnabled(2, RowPart::Down));
    // Down on row 0 swaps A with B.
    w.click(0, RowPart::Down);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "A.nc1", "C.nc1"}));
    // Up on the last row, where A was not, moves C above A: B, C, A.
    w.click(2, RowPart::Up);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "C.nc1", "A.nc1"}));
    QVERIFY(!view->partEnabled(0, RowPart::Up));
    QVERIFY(view->partEnabled(1, RowPart::Down));
    QVERIFY(!view->partEnabled(2, RowPart::Down));
    // A disabled arrow does nothing.
    QSignalSpy list(&w.wb, &Workbench::listRendered);
    // Clicks on disabled arrows render nothing and change no order.
    w.click(0, RowPart::Up);
    w.click(2, RowPart::Down);
    QCOMPARE(list.count(), 0);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "C.nc1", "A.nc1"}));
    // A press released elsewhere is no click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->partRect(0, RowPart::Down).center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->partRect(1, RowPart::Down).center());
    QCOMPARE(list.count(), 0);
}

void FileListTest::keyboard_tabOrderKeysAndRing() {
    Window w;
    w.load({"A.nc1", "B.nc1", "C.nc1"});
    // Key events only move focus once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w.wb));
    FileListView* view = w.view();
    // Where the keyboard focus is: a part of the list (row, part), or another control.
    const auto where = [&]() -> QString {
        QWidget* focus = QApplication::focusWidget();
        if (focus == view)
            return QStringLiteral("%1 %2").arg(view->focusRow()).arg(int(view->focusPart()));
        if (focus && focus == view->openEditor())
            return QStringLiteral("%1 qty").arg(view->editorRow());
        return focus ? focus->objectName() : QString();
    };
    // The part goes in as its integer value, matching what where() prints for focusPart().
    const auto part = [](int row, RowPart p) { return QStringLiteral("%1 %2").arg(row).arg(int(p)); };
    const auto qty = [](int row) { return QStringLiteral("%1 qty").arg(row); };
    // Tab goes from the drop zone to the folder button, through every enabled part of every
    // row, then to the parameters; Shift+Tab comes back the same way.
    const QStringList order{QStringLiteral("addFolder"),
                            part(0, RowPart::Down),
                            qty(0),
                            part(0, RowPart::Remove),
                            part(1, RowPart::Up),
                            part(1, RowPart::Down),
                            qty(1),
                            part(1, RowPart::Remove),
                            part(2, RowPart::Up),
                            qty(2),
                            part(2, RowPart::Remove),
                            QStringLiteral("kerf")};
    w.wb.filePanel()->dropZone()->setFocus(Qt::TabFocusReason);
    // The drop zone's objectName is "drop".
    QTRY_COMPARE(where(), QStringLiteral("drop"));
    for (const QString& want : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(where(), want);
        // The list draws the ring around a focused button, the window's ring goes round the
        // quantity field, never round the whole list.
        QFocusFrame* ring = WindowStyle::focusRing();
        if (QApplication::focusWidget() == view) {
            QVERIFY(view->keyboardFocus());
            QVERIFY(!ring);
        } else if (want.endsWith(QLatin1String("qty"))) {
            QVERIFY(ring && ring->isVisible());
            QCOMPARE(ring->widget(), view->openEditor());
            // The window's ring is centred on the quantity editor, in the ring's parent's
            // coordinates.
            QCOMPARE(ring->geometry().center(),
                     view->openEditor()->mapTo(ring->parentWidget(), view->openEditor()->rect().center()));
        }
    }
    // The last Tab left the focus on "kerf", so going back starts at the second-to-last entry and
    // runs down to index 0.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(where(), order[i]);
    }
    // One more Shift+Tab goes from addFolder back to the drop zone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(where(), QStringLiteral("drop"));

    // The ring: 2 px of accent, 2 px outside the focused button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(where(), part(0, RowPart::Down));
    const QRect down = view->partRect(0, RowPart::Down);
    // There is a 2 px gap and then a 2 px ring outside the button. The pixels at left − 1 and left
    // − 2 are the gap, and those at left − 3 and left − 4 are the ring, so left − 4 is accent and
    // left − 2 still shows the row's PANEL2 ground.
    const QPoint ringEdge(down.left() - 4, down.center().y());
    QCOMPARE(w.pixel(w.picture(), ringEdge), themeColor(theme::ACCENT));
    QCOMPARE(w.pixel(w.picture(), ringEdge + QPoint(2, 0)), themeColor(theme::PANEL2));

    // The arrow keys go from part to part as well.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(where(), qty(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(where(), part(0, RowPart::Down));
    // Left from the first enabled part leaves the list, back to addFolder.
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(where(), QStringLiteral("addFolder"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(where(), part(0, RowPart::Down));
    // Space and Enter press the focused button; the focus stays on its row and part.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "A.nc1", "C.nc1"}));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "B.nc1", "C.nc1"}));
    QCOMPARE(where(), part(0, RowPart::Down));
    // A click focuses the button it presses, without a ring; Tab goes on from there.
    w.click(1, RowPart::Up);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "A.nc1", "C.nc1"}));
    QCOMPARE(where(), part(1, RowPart::Up));
    QVERIFY(!view->keyboardFocus());
    const QRect up = view->partRect(1, RowPart::Up);
    QVERIFY(!near(w.pixel(w.picture(), QPoint(up.left() - 4, up.center().y())), themeColor(theme::ACCENT)));
    // Tab from a clicked part goes to the next part and turns the keyboard look back on.
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(where(), part(1, RowPart::Down));
    QVERIFY(view->keyboardFocus());
    // A button that goes disabled hands the focus to the next part (the last row went).
    view->pressPart(2, RowPart::Remove);
    QCOMPARE(names(w.wb.files()), (QStringList{"B.nc1", "A.nc1"}));
    QCOMPARE(where(), qty(1));
    // ✕ from the keyboard; the focus stays in the list, on the row now last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(where(), part(1, RowPart::Remove));
    // Space on row 1's ✕ removes A, and the focus moves to the same part of the row now last.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(names(w.wb.files()), QStringList{"B.nc1"});
    QCOMPARE(where(), part(0, RowPart::Remove));
}

void FileListTest::pointer_cursorsHoverAndTip() {
    Window w;
    w.load({"A.nc1", "B.nc1"});
    FileListView* view = w.view();
    QWidget* viewport = view->viewport();
    struct Case {
        const char* name;
        int row;
        RowPart part;
        // ForbiddenCursor marks a disabled arrow. BitmapCursor is not used by the view and only
        // flags the case where no cursor is set.
        Qt::CursorShape cursor; // Qt::BitmapCursor: none set, the window's arrow
    };
    const Case cases[] = {
        {"disabled up", 0, RowPart::Up, Qt::ForbiddenCursor},
        {"enabled down", 0, RowPart::Down, Qt::ArrowCursor},
        {"disabled down", 1, RowPart::Down, Qt::ForbiddenCursor},
        {"enabled up", 1, RowPart::Up, Qt::ArrowCursor},
        {"handle", 0, RowPart::Handle, Qt::OpenHandCursor},
        {"quantity", 1, RowPart::Quantity, Qt::IBeamCursor},
        {"step arrows", 1, RowPart::QuantityArrows, Qt::ArrowCursor},
        {"remove", 0, RowPart::Remove, Qt::ArrowCursor},
        {"row body", 1, RowPart::Body, Qt::BitmapCursor},
    };
    for (const Case& c : cases) {
        // The body point lies 8 px above the handle's rect, inside the row but over no part.
        const QRect r = c.part == RowPart::Body ? view->partRect(c.row, RowPart::Handle).translated(0, -8)
                                                : view->partRect(c.row, c.part);
        w.hover(r.center());
        QCOMPARE(view->partAt(r.center()), c.part);
        // When no cursor has been set, the WA_SetCursor attribute is off and the viewport inherits
        // the window's arrow.
        if (c.cursor == Qt::BitmapCursor)
            QVERIFY2(!viewport->testAttribute(Qt::WA_SetCursor), c.name);
        else
            QVERIFY2(viewport->cursor().shape() == c.cursor, c.name);
    }

    // Under the pointer ✕ turns red on its dark red ground; a disabled arrow has no hover look.
    const QRect remove = w.view()->partRect(1, RowPart::Remove);
    // The point is 2 px inside ✕'s left edge, where the button's ground shows rather than its
    // glyph.
    const QPoint ground(remove.left() + 2, remove.center().y());
    QCOMPARE(w.pixel(w.picture(), ground), themeColor(theme::PANEL2));
    w.hover(remove.center());
    QCOMPARE(view->rowLook(1).hovered, RowPart::Remove);
    QCOMPARE(w.pixel(w.picture(), ground), themeColor(theme::REMOVE_HOVER));
    const QRect up = view->partRect(0, RowPart::Up);
    // Hovering a disabled Up leaves its pixels exactly as before.
    const QImage before = w.picture();
    w.hover(up.center());
    QCOMPARE(w.pixel(w.picture(), up.center()), w.pixel(before, up.center()));
    // The pointer leaving the list takes the hover look away.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    QCOMPARE(view->rowLook(0).hovered, RowPart::None);

    // The handle's tip, only over the handle.
    const auto tipAt = [&](QPoint pos) {
        QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
        QCoreApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(view->partRect(1, RowPart::Handle).center()), QStringLiteral("Glisser pour réordonner"));
    // The name rect is row-relative, so the row's top-left is added. No tip shows there, and the
    // check polls because an earlier tip may take a moment to go.
    tipAt(w.geometry(1).name.center() + view->rowRect(1).topLeft());
    QTRY_VERIFY(!QToolTip::isVisible());
}

void FileListTest::accessible_namesStatesAndActions() {
    Window w;
    w.load({"A.nc1", "cut.nc1"});
    FileListView* view = w.view();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 2);
    QAccessibleInterface* row = list->child(1);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("cut.nc1"));
    // The accessible description is the row's meta line.
    QCOMPARE(row->text(QAccessible::Description), QStringLiteral("Pièce cut | 1000.00 mm | IPE200"));
    QCOMPARE(list->indexOfChild(row), 1);
    // part is the child index under the row: 0 Up, 1 Down, 2 quantity, 3 remove.
    struct Case {
        int row;
        int part;
        QString name;
        QAccessible::Role role;
        bool disabled;
    };
    // Disabled states match the arrows: Down on the last row and Up on the first.
    const Case cases[] = {
        {1, 0, QStringLiteral("Monter"), QAccessible::Button, false},
        {1, 1, QStringLiteral("Descendre"), QAccessible::Button, true},
        {1, 2, QStringLiteral("Quantité"), QAccessible::SpinBox, false},
        {1, 3, QStringLiteral("Retirer cut.nc1"), QAccessible::Button, false},
        {0, 0, QStringLiteral("Monter"), QAccessible::Button, true},
        {0, 3, QStringLiteral("Retirer A.nc1"), QAccessible::Button, false},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* part = accessiblePart(view, c.row, c.part);
        QVERIFY(part);
        QCOMPARE(part->text(QAccessible::Name), c.name);
        QCOMPARE(part->role(), c.role);
        QCOMPARE(bool(part->state().disabled), c.disabled);
        QCOMPARE(part->parent(), list->child(c.row));
        QVERIFY(part->rect().isValid());
    }
    // The quantity part reports its value as text, "1" for a new entry.
    QCOMPARE(accessiblePart(view, 1, 2)->text(QAccessible::Value), QStringLiteral("1"));
    // The open field is the quantity's own widget, the list's focused child while it edits.
    QVERIFY(QTest::qWaitForWindowActive(&w.wb));
    // Asking for row 1's editor opens it, and it takes the focus.
    NumberField* editor = view->quantityEditor(1);
    QTRY_VERIFY(editor->hasFocus());
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(editor);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Quantité"));
    QCOMPARE(list->focusChild(), field);
    // Walks up at most 20 parents, so a parent cycle would end the loop and fail the check instead
    // of hanging.
    int depth = 0;
    for (QAccessibleInterface* up = field->parent(); up && depth < 20; up = up->parent())
        ++depth;
    QVERIFY(depth < 20);
    // With the focus on a button, that button is the focused child.
    clickPart(w.wb, 1, RowPart::Up);
    // Pressing "Monter" through assistive technology moves the entry up.
    QCOMPARE(names(w.wb.files()), (QStringList{"cut.nc1", "A.nc1"}));
    QCOMPARE(list->focusChild(), accessiblePart(view, 1, 0));
    QVERIFY(accessiblePart(view, 1, 0)->state().focused);
    // The press action works like a click: A moves back above cut.
    accessiblePart(view, 1, 0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "cut.nc1"}));
    QCOMPARE(accessiblePart(view, 0, 3)->text(QAccessible::Name), QStringLiteral("Retirer A.nc1"));
    // The remove part's name includes the file name, so it changes when rows move. It is read
    // again after the move for that reason.
    accessiblePart(view, 0, 3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(names(w.wb.files()), QStringList{"cut.nc1"});
    QCOMPARE(list->childCount(), 1);
}

void FileListTest::remove_lastEntryHidesPreview() {
    Window w;
    w.load({"A.nc1", "B.nc1"});
    auto* preview = w.wb.findChild<QWidget*>(QStringLiteral("previewPanel"));
    auto* merge = w.wb.findChild<QPushButton*>(QStringLiteral("btnMerge"));
    QVERIFY(preview->isVisible());
    // Removing row 0 leaves a single row, whose Up and Down are both disabled.
    w.click(0, RowPart::Remove);
    QCOMPARE(names(w.wb.files()), QStringList{"B.nc1"});
    QCOMPARE(w.wb.filePanel()->rowCount(), 1);
    QVERIFY(!w.view()->partEnabled(0, RowPart::Up));
    QVERIFY(!w.view()->partEnabled(0, RowPart::Down));
    // Removing the last entry hides the preview and the list and disables merging.
    w.click(0, RowPart::Remove);
    QVERIFY(w.wb.files().empty());
    QVERIFY(!preview->isVisible());
    QVERIFY(!merge->isEnabled());
    QVERIFY(!w.wb.findChild<QWidget*>(QStringLiteral("filelist"))->isVisible());
    // Ids are never reused.
    w.load({"C.nc1"});
    // A and B used ids 1 and 2. C gets 3 even though the list was empty.
    QCOMPARE(w.wb.files()[0].id, 3);
}

void FileListTest::drag_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    // onto is the row dropped on. A onto C moves 0 → 2 as in moveFile: B C A D. D onto B gives A D
    // B C.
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
    FileListView* view = w.view();
    // Starting a row drag records the dragged row on the panel.
    view->beginRowDrag(from);
    QCOMPARE(w.wb.filePanel()->dragIdx(), std::optional<int>(from));
    // The dragged row is shown at 40 % opacity over the panel, the others whole.
    const QImage dimmed = w.picture();
    // Samples the row's ground 6 px in from its left edge, at mid height.
    const auto ground = [&](const QImage& image, int row) {
        return w.pixel(image, view->rowRect(row).topLeft() + QPoint(6, view->rowRect(row).height() / 2));
    };
    // The dragged row is PANEL2 painted at 40 % over PANEL. Any other row keeps plain PANEL2.
    QVERIFY(near(ground(dimmed, from), blend(theme::PANEL2, theme::PANEL, 0.4)));
    QCOMPARE(ground(dimmed, from == 0 ? 1 : 0), themeColor(theme::PANEL2));
    std::unique_ptr<QMimeData> mime(rowDrag(from));
    // Under the drag the target row has an accent border.
    const QRect target = view->rowRect(onto);
    // An enter event alone already sets the drop target.
    QDragEnterEvent enter(target.center(), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QCOMPARE(view->dropTarget(), onto);
    // (dimmed with the rest of the row when it is the dragged one)
    const QColor border = w.pixel(w.picture(), QPoint(target.center().x(), target.top()));
    // The border is sampled on the row's top edge. On the dragged row itself it is dimmed, accent
    // at 40 % over PANEL.
    QVERIFY(near(border, onto == from ? blend(theme::ACCENT, theme::PANEL, 0.4) : themeColor(theme::ACCENT)));
    // dropOn sends its own enter, move and drop. It also proves that the border goes away on the
    // drop.
    QVERIFY(dropOn(view, onto, mime.get()));
    view->endRowDrag();
    QCOMPARE(names(w.wb.files()), order);
    // endRowDrag clears the dragged row.
    QVERIFY(!w.wb.filePanel()->dragIdx());
    const QImage after = w.picture();
    // After the drag every row is whole again: PANEL2 ground and a BORDER top edge.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(ground(after, i), themeColor(theme::PANEL2));
        QCOMPARE(w.pixel(after, QPoint(view->rowRect(i).center().x(), view->rowRect(i).top())),
                 themeColor(theme::BORDER));
    }
}

void FileListTest::drag_rowsRefuseFilesAndZoneRefusesRows() {
    Window w;
    w.load({"A.nc1", "B.nc1"});
    // A drag of files (from the desktop) over a row: no row drag is under way.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/p/Z.nc1"))});
    // The text "0" looks like a row drag. The drop is refused because no row drag was begun,
    // whatever the text says.
    files.setText(QStringLiteral("0"));
    QVERIFY(!dropOn(w.view(), 1, &files));
    QCOMPARE(w.view()->dropTarget(), -1);
    // Nor a drop between rows, during a row drag.
    w.view()->beginRowDrag(0);
    std::unique_ptr<QMimeData> dragged(rowDrag(0));
    // The point is 4 px above row 1's top, in the gap between rows.
    const QPoint gap(10, w.view()->rowRect(1).top() - 4);
    QDragMoveEvent overGap(gap, Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.view()->viewport(), &overGap);
    QVERIFY(!overGap.isAccepted());
    QCOMPARE(w.view()->dropTarget(), -1);
    w.view()->endRowDrag();
    // A row's drag over the drop zone carries no file.
    auto* zone = w.wb.filePanel()->dropZone();
    std::unique_ptr<QMimeData> row(rowDrag(0));
    // Text with no URLs is refused by the zone, and the zone shows no drag look.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, row.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &enter);
    QVERIFY(!enter.isAccepted());
    QVERIFY(!zone->dragLook());
    // After a cancelled drag nothing moved and the rows are whole again.
    w.view()->beginRowDrag(1);
    QVERIFY(w.view()->rowLook(1).dragging);
    w.view()->endRowDrag();
    QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "B.nc1"}));
    QVERIFY(!w.view()->rowLook(1).dragging);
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
    // The drop clears the zone's drag look.
    QVERIFY(!zone->dragLook());
    QTRY_COMPARE(names(w.wb.files()), QStringList{"Z.nc1"});

    // Click, Enter and Space open the picker; each choice adds its files again.
    int opened = 0;
    // The picker stands in for a file dialog. It counts its calls and returns Z.nc1 each time.
    w.wb.filePanel()->setPicker([&opened] {
        ++opened;
        return QStringList{QStringLiteral("/p/Z.nc1")};
    });
    QTest::keyClick(zone, Qt::Key_Space);
    QTest::keyClick(zone, Qt::Key_Return);
    QTest::mouseClick(zone, Qt::LeftButton);
    // Space, Return and a click each opened the picker. Each choice adds Z.nc1 again, since a
    // duplicate is accepted, so there are four entries.
    QCOMPARE(opened, 3);
    QTRY_COMPARE(w.wb.files().size(), std::size_t{4});
    // An empty choice adds nothing, checked after the keypad Enter.
    w.wb.filePanel()->setPicker([] { return QStringList(); });
    QTest::keyClick(zone, Qt::Key_Enter);
    // A fixed wait, because nothing should arrive.
    QTest::qWait(20);
    QCOMPARE(w.wb.files().size(), std::size_t{4});
}

void FileListTest::folder_addsItsPieceFiles_data() {
    QTest::addColumn<bool>("dropped"); // dropped on the zone, or chosen with "Ajouter un dossier…"
    QTest::newRow("button") << false;
    QTest::newRow("drop") << true;
}

void FileListTest::folder_addsItsPieceFiles() {
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("projet"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sous")));
    // The files are created empty on disk, because their piece text comes from the window's
    // reader, keyed by file name.
    for (const char* name : {"P10.nc1", "P2.nc1", "notes.txt", "sous/P1.NC", "sous/plan.pdf"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
#ifndef Q_OS_WIN
    // A link from sous back to root would make the listing loop. The test expects the link to be
    // skipped with a warning.
    QVERIFY(QFile::link(root, root + QStringLiteral("/sous/boucle"))); // back to a folder being listed
#endif
    Window w;
    for (const char* name : {"P10.nc1", "P2.nc1", "P1.NC", "A.nc1"})
        w.reader.add(QLatin1String(name),
                     pieceText(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0).toStdString()));
    if (dropped) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(root)});
        auto* zone = w.wb.filePanel()->dropZone();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &drop);
    } else {
        w.services.pickedFolder = root;
        w.find<QPushButton>("addFolder")->click();
        // The fake services record each call with the dialog's title.
        QCOMPARE(w.services.calls, QStringList{"pickFolder:Ajouter un dossier de fichiers .nc1"});
    }
    // Natural order, each sub-folder's files where its name falls.
    QTRY_COMPARE(names(w.wb.files()), (QStringList{"P2.nc1", "P10.nc1", "P1.NC"}));
    const QString sep = QDir::separator();
    // Ignored files are named relative to the chosen folder, with the platform's separator.
    QCOMPARE(w.wb.filePanel()->ignoredFilesLine()->text(),
             QStringLiteral("Fichier(s) ignoré(s), ni .nc1 ni .nc : notes.txt, sous") + sep +
                 QStringLiteral("plan.pdf"));
    auto* problems = w.wb.filePanel()->folderMsg();
#ifndef Q_OS_WIN
    QCOMPARE(problems->look(), InlineMessage::Look::Warning);
    QCOMPARE(problems->plainText(), QStringLiteral("⚠ Lien en boucle ignoré : ") +
                                        QDir::toNativeSeparators(root) + sep + QStringLiteral("sous") + sep +
                                        QStringLiteral("boucle mène à un dossier qui le contient."));
#endif

    // The next choice replaces both lines.
    w.load({QStringLiteral("A.nc1")});
    QCOMPARE(names(w.wb.files()), (QStringList{"P2.nc1", "P10.nc1", "P1.NC", "A.nc1"}));
    QVERIFY(w.wb.filePanel()->ignoredFilesLine()->isHidden());
    QCOMPARE(problems->look(), InlineMessage::Look::Hidden);
}

void FileListTest::quantity_commits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("qty");
    // Zero, negative, empty, exponent and text entries all commit as 1. "2.5" keeps its whole
    // part, 2. A number too large for int64 commits as the int64 maximum.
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
    // A save message is shown first, so the commit can be checked to hide it.
    showMessages(w.wb.findChild<InlineMessage*>(QStringLiteral("saveMsg")), {}, {}, "✓ Enregistré : x");
    QSignalSpy list(&w.wb, &Workbench::listRendered);
    QSignalSpy preview(&w.wb, &Workbench::previewRendered);
    QSignalSpy discard(&w.wb, &Workbench::resultDiscarded);
    QSignalSpy reset(w.wb.filePanel()->model(), &QAbstractItemModel::modelReset);
    NumberField* field = w.view()->quantityEditor(1);
    field->selectAll();
    // Selecting all and pressing Backspace empties the field before typing.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    // Anything can be typed. The value is only checked when it is committed.
    QCOMPARE(field->text(), typed); // typed text is never refused
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(qty));
    // After the commit the field shows the value that was stored, not the text that was typed.
    QCOMPARE(field->text(), QString::number(qty));
    QCOMPARE(discard.count(), 1);
    QCOMPARE(preview.count(), 1);
    // A quantity commit discards the result and redraws the preview. It does not rebuild the list
    // or reset the model, so the open editor survives.
    QCOMPARE(list.count(), 0); // the row is not rebuilt
    QCOMPARE(reset.count(), 0);
    QCOMPARE(w.view()->openEditor(), field); // and its field stays open
    QCOMPARE(w.text(1, FileListModel::QuantityRole), QString::number(qty));
    QVERIFY(!w.wb.findChild<QWidget*>(QStringLiteral("saveMsg"))->isVisible());
    // Only the edited row changes.
    QCOMPARE(w.wb.files()[0].qty, std::int64_t(1));
}

void FileListTest::quantity_focusOutAndArrows() {
    Window w;
    w.load({"A.nc1", "B.nc1"});
    QVERIFY(QTest::qWaitForWindowActive(&w.wb));
    FileListView* view = w.view();
    QSignalSpy discard(&w.wb, &Workbench::resultDiscarded);
    // A click into the painted field opens its editor there, with the focus.
    w.click(0, RowPart::Quantity);
    NumberField* field = view->openEditor();
    QVERIFY(field);
    QCOMPARE(view->editorRow(), 0);
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->geometry(), view->partRect(0, RowPart::Quantity));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("5"));
    // Typing alone does not commit; only leaving the field or pressing Return does.
    QCOMPARE(discard.count(), 0); // typing alone commits nothing
    // Leaving the field for the other row's commits, and closes it.
    w.click(1, RowPart::Quantity);
    QTRY_COMPARE(w.wb.files()[0].qty, std::int64_t(5));
    QCOMPARE(discard.count(), 1);
    QCOMPARE(view->editorRow(), 1);
    QCOMPARE(w.text(0, FileListModel::QuantityRole), QStringLiteral("5"));
    // Leaving again without a change commits nothing more.
    view->quantityEditor(0);
    view->quantityEditor(1);
    QCOMPARE(discard.count(), 1);
    // Tab out of a changed field commits too.
    QTest::keyClicks(view->openEditor(), QStringLiteral("7"));
    QTest::keyClick(view->openEditor(), Qt::Key_Tab);
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(17));
    QCOMPARE(discard.count(), 2);
    // Tab commits and leaves the list part, so the editor closes.
    QVERIFY(!view->openEditor());
    // Each arrow step is a commit of its own, from the editor or from the painted field.
    view->quantityEditor(1)->stepUp();
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(18));
    view->openEditor()->stepDown();
    QCOMPARE(w.wb.files()[1].qty, std::int64_t(17));
    const QRect arrows = view->partRect(0, RowPart::QuantityArrows);
    // Clicks 3 px above the centre of row 0's painted arrows, on the upper arrow: 5 becomes 6 and
    // the editor opens there. The discard count reaches 5 from 2 + 18, 17 and 6.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrows.center() - QPoint(0, 3));
    QCOMPARE(w.wb.files()[0].qty, std::int64_t(6));
    QCOMPARE(discard.count(), 5);
    // Once open, the field's own arrows take the clicks.
    const QPoint lower = view->openEditor()->mapFrom(view->viewport(), arrows.center() + QPoint(0, 3));
    // The arrows are painted by the field itself and are not a child widget, so the click goes to
    // the field.
    QCOMPARE(view->openEditor()->childAt(lower), nullptr);
    QTest::mouseClick(view->openEditor(), Qt::LeftButton, {}, lower);
    // The lower arrow of the open editor steps 6 back down to 5.
    QCOMPARE(w.wb.files()[0].qty, std::int64_t(5));
    QCOMPARE(discard.count(), 6);
    QCOMPARE(names(w.wb.files()), (QStringList{"A.nc1", "B.nc1"}));
}

void FileListTest::quantity_paintedFieldMatchesEditor_data() {
    QTest::addColumn<qint64>("qty");
    QTest::addRow("one digit") << qint64(1);
    QTest::addRow("three digits") << qint64(250);
    QTest::addRow("four digits, scrolled") << qint64(1000);
    QTest::addRow("too long for the field") << qint64(123456789);
}

// The painted field and its editor, not focused, are the same pixels.
void FileListTest::quantity_paintedFieldMatchesEditor() {
    QFETCH(qint64, qty);
    Window w;
    w.load({"A.nc1"});
    FileListView* view = w.view();
    // Sets the quantity through the model, the same way the editor commits it.
    QVERIFY(w.wb.filePanel()->model()->setData(w.at(0), qty, FileListModel::QuantityRole));
    const QRect field = w.geometry(0).quantity;
    const QRect row = view->rowRect(0);

    // Paints the row into an image filled with PANEL, with a default RowLook, so it is neither
    // hovered nor dragged.
    QImage painted(row.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(themeColor(theme::PANEL));
    {
        QPainter p(&painted);
        view->delegate()->paintRow(&p, QRect(QPoint(0, 0), row.size()), w.at(0), RowLook{});
    }
    // The editor over a row's ground.
    QWidget ground(view);
    ground.setAutoFillBackground(true);
    QPalette palette = ground.palette();
    palette.setColor(QPalette::Window, themeColor(theme::PANEL2));
    ground.setPalette(palette);
    ground.setGeometry(QRect(QPoint(0, 0), row.size()));
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), row.size());
    // Builds the editor as the view does, through the delegate, so it gets the same data and
    // geometry.
    QWidget* editor = view->delegate()->createEditor(&ground, option, w.at(0));
    view->delegate()->setEditorData(editor, w.at(0));
    view->delegate()->updateEditorGeometry(editor, option, w.at(0));
    ground.show();
    // Only the field's rect is grabbed and compared, pixel for pixel, in the same image format.
    const QImage real = ground.grab(field).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(painted.copy(field), real);
}

void FileListTest::narrowWindow_buttonsGoUnder() {
    Window w;
    w.load({"A.nc1"});
    const auto below = [&w] {
        const RowGeometry g = w.geometry(0);
        return g.remove.top() > g.name.bottom();
    };
    // The test starts wide, with the buttons beside the name. At 600 px they move below it,
    // against the right edge.
    QTRY_VERIFY(!below());
    w.wb.resize(600, 700);
    QTRY_VERIFY(below());
    QVERIFY(w.geometry(0).remove.right() > w.view()->rowRect(0).width() - 30);
    // The rows grow to hold the buttons underneath, the list with them.
    QCOMPARE(w.view()->rowRect(0).height(), w.geometry(0).height);
    QTRY_COMPARE(w.view()->height(), 14 + w.geometry(0).height);
    // 601 px is wide enough again, so the buttons come back beside the name.
    w.wb.resize(601, 700);
    QTRY_VERIFY(!below());
}

void FileListTest::listShowsAllItsRows_theWheelScrollsTheColumn() {
    Window w;
    QStringList files;
    for (int i = 0; i < 30; ++i)
        files.append(QStringLiteral("P%1.nc1").arg(i));
    w.load(files);
    // The same checks run at two widths, and settle() waits for the new height after each resize.
    for (const int width : {1000, 500}) {
        w.wb.resize(width, 600);
        w.settle();
        FileListView* view = w.view();
        // As tall as its rows: nothing to scroll inside the list.
        QCOMPARE(view->height(), view->viewport()->mapTo(view, view->rowRect(29).bottomLeft()).y() + 1);
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
        // A wheel turn over the rows goes on to the window's column.
        const QPoint at = view->rowRect(3).center();
        // -120 is one notch down. The wheel event is left unaccepted so it goes on to the window's
        // scrolling column.
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(view->verticalScrollBar()->value(), 0);
    }
}

// The list measures thousands of rows without laying their texts out where it can tell
// their wrapping from their characters' widths; the heights must be the laid-out ones at
// every width, in both layouts, for texts with kerned pairs, ligatures, hyphens, slashes,
// accents, symbols and words longer than a line.
void FileListTest::rows_quickHeightsMatchLaidOutRows() {
    std::vector<FileEntry> files;
    struct Case {
        std::string name, pos, profile, blocks;
    };
    // The names and texts cover kerned pairs, ligatures, accents, guillemets, slashes, hyphens and
    // an unbreakable long word.
    const Case cases[] = {
        {"piece_1.nc1", "P1", "IPE200", ""},
        {"AVAL-TYROL_office.nc1", "AV-TY Wa", "W12x26", "KA\r\n  1\r\n"},
        {"Tôle_très_longue_à_découper_sans_fin_ni_espace_aucun_0123456789.nc1", "Yé/7", "HSS6x6x3/8", ""},
        {"x.nc1", "fi ffi fl ff", "L 50x50x5", "XY\r\n  1\r\nZZ\r\n  2\r\nQQ\r\n  3\r\n"},
        {"«guillemets».nc1", "Pièce-à-découper", "UPN 100", ""},
        {"ligne.nc1", "A-1/2 B/C D|E", "IPE 200", ""},
    };
    int id = 1;
    for (const Case& c : cases) {
        korvane::test::PieceText p;
        p.pos = c.pos;
        p.profile = c.profile;
        p.webStart = "45.5";
        p.flangeEnd = "-12";
        p.extraBlocks = c.blocks;
        files.push_back(makeFileEntry(id++, c.name, pieceText(p)));
    }
    // An unreadable entry and an empty file are measured as well.
    files.push_back(makeUnreadableEntry(id++, "fichier_illisible_au_nom_très_long_Vo_Ty_To.nc1"));
    files.push_back(makeFileEntry(id++, "vide.nc1", ""));
    FileListModel model;
    model.setEntries(files, Unit::Mm);
    FileListDelegate delegate;
    // 8 rows × 751 widths (150 to 900) × 2 layouts give 12016 comparisons.
    for (const bool narrow : {false, true}) {
        delegate.setNarrow(narrow);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            for (int width = 150; width <= 900; ++width) {
                const int quick = delegate.rowHeight(index, width);
                const int laidOut = delegate.geometry(index, width).height;
                // QFAIL with a message, so a failure names the row, text, width and layout.
                if (quick != laidOut)
                    QFAIL(qPrintable(QStringLiteral("row %1 (%2), width %3, %4: %5 instead of %6")
                                         .arg(row)
                                         .arg(index.data().toString())
                                         .arg(width)
                                         .arg(narrow ? "narrow" : "wide")
                                         .arg(quick)
                                         .arg(laidOut)));
            }
        }
    }
}

void FileListTest::model_passesModelTester() {
    FileListModel model;
    // The tester checks the model's invariants on every change that follows and reports through
    // QTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::vector<FileEntry> files;
    files.push_back(makeFileEntry(1, "a.nc1", pieceText("A")));
    files.push_back(makeUnreadableEntry(2, "b.nc1"));
    model.setEntries(files, Unit::Mm);
    QCOMPARE(model.rowCount(), 2);
    QSignalSpy committed(&model, &FileListModel::quantityCommitted);
    // An unreadable entry still accepts a quantity. "2.5" commits 2, and the signal's first two
    // arguments, 1 and 2, match the row and the id given to makeUnreadableEntry.
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("2.5"), FileListModel::QuantityRole));
    QCOMPARE(committed.count(), 1);
    QCOMPARE(committed[0][0].toInt(), 1);
    QCOMPARE(committed[0][1].toInt(), 2);
    QCOMPARE(committed[0][2].value<std::int64_t>(), std::int64_t(2));
    // The display role is not editable.
    QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("3"), Qt::DisplayRole));
    // A row's drag carries its place; a drop onto a row asks for the move.
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(1, 0)}));
    QCOMPARE(mime->text(), QStringLiteral("1"));
    QSignalSpy moves(&model, &FileListModel::moveRequested);
    // Row and column of -1 with a parent index mean a drop onto row 0, which asks to move 1 to 0.
    QVERIFY(model.dropMimeData(mime.get(), Qt::MoveAction, -1, -1, model.index(0, 0)));
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves[0][0].toInt(), 1);
    QCOMPARE(moves[0][1].toInt(), 0);
    QMimeData other;
    other.setText(QStringLiteral("7"));
    // "7" names a place past the two rows and is refused. A copy action is refused too.
    QVERIFY(!model.canDropMimeData(&other, Qt::MoveAction, -1, -1, model.index(0, 0)));
    QVERIFY(!model.canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, model.index(0, 0)));
    // Emptying the model must also pass the tester.
    model.setEntries({}, Unit::Mm);
    QCOMPARE(model.rowCount(), 0);
}

void FileListTest::rows_namesAlignedWhateverTheNumber() {
    // Rows 1, 9, 10, 99 and 100 of a list of 9, 10, 99 and 100: every name starts at the same
    // place, the number's column as wide as the longest number needs.
    for (const int count : {9, 10, 99, 100, 120}) {
        std::vector<FileEntry> files;
        for (int i = 1; i <= count; ++i)
            files.push_back(
                makeFileEntry(i, "P" + std::to_string(i) + ".nc1", pieceText("P" + std::to_string(i))));
        FileListModel model;
        model.setEntries(files, Unit::Mm);
        FileListDelegate delegate;
        // The reference is row 0's name start at a width of 700.
        const int left = delegate.geometry(model.index(0, 0), 700).name.left();
        for (const int row : {8, 9, 98, 99, count - 1}) {
            if (row >= count)
                continue;
            const RowGeometry g = delegate.geometry(model.index(row, 0), 700);
            const QByteArray where = QByteArray::number(count) + " rows, row " + QByteArray::number(row + 1);
            QVERIFY2(g.name.left() == left, where);
            QVERIFY2(g.handle.right() < left, where);
            // The quick height also matches the laid-out one for these rows.
            QVERIFY2(delegate.rowHeight(model.index(row, 0), 700) == g.height, where);
        }
    }
}

// A hundred rows, far more than the page shows: a row dragged near the bottom edge of the
// view scrolls the page while the rows pass under the pointer, and is dropped on a row that
// was out of view; near the top edge the page scrolls back; elsewhere it stays put.
void FileListTest::drag_nearTheViewsEdgesScrollsThePage() {
    Window w;
    QStringList files;
    for (int i = 0; i < 100; ++i)
        files.append(QStringLiteral("R%1.nc1").arg(i));
    w.load(files);
    FileListView* view = w.view();
    QScrollBar* page = w.wb.verticalScrollBar();
    // Scrolls the window's column so that row 0 is at its top.
    page->setValue(view->mapTo(w.wb.widget(), view->rowRect(0).topLeft()).y());
    QWidget* screen = w.wb.viewport();
    // Maps a point in the window's viewport into the list's viewport, through global coordinates.
    const auto inList = [&](QPoint onScreen) {
        return view->viewport()->mapFromGlobal(screen->mapToGlobal(onScreen));
    };
    // The last row visible at the bottom pixel must be past 0 and far before 100, so that a target
    // 20 rows further down starts out of view.
    const int lastInView = view->rowAt(inList(QPoint(view->rowRect(0).center().x(), screen->height() - 1)));
    QVERIFY(lastInView > 0 && lastInView < 40);

    view->beginRowDrag(0);
    std::unique_ptr<QMimeData> mime(rowDrag(0));
    const QPoint start = view->rowRect(0).center();
    QDragEnterEvent enter(start, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &enter);
    const auto moveTo = [&](QPoint onScreen) {
        QDragMoveEvent move(inList(onScreen), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &move);
        return move.isAccepted();
    };
    // In the middle of the view: nothing scrolls.
    const int top = page->value();
    // A move in the middle of the view must not scroll, even after a wait.
    QVERIFY(moveTo(QPoint(start.x(), screen->height() / 2)));
    QTest::qWait(100);
    QCOMPARE(page->value(), top);
    // Near the bottom edge: the page scrolls, the target follows the rows under the pointer.
    const QPoint bottomEdge(start.x(), screen->height() - 6);
    QVERIFY(moveTo(bottomEdge));
    // The pointer does not move, so the target can pass lastInView + 20 only because the page
    // scrolls rows under it.
    QTRY_VERIFY(view->dropTarget() > lastInView + 20);
    // The target is the row under the pointer, not the one under the drag's starting point.
    QCOMPARE(view->dropTarget(), view->rowAt(inList(bottomEdge)));
    // Back in the middle: it stops.
    QVERIFY(moveTo(QPoint(start.x(), screen->height() / 2)));
    // Back in the middle, the scrolling must stop at the value it has reached.
    const int stopped = page->value();
    QTest::qWait(100);
    QCOMPARE(page->value(), stopped);
    // Near the top edge it scrolls back up.
    QVERIFY(moveTo(QPoint(start.x(), 4)));
    QTRY_VERIFY(page->value() < stopped - 200);
    // Dropped low in the list, out of the first view: the row takes that place.
    QVERIFY(moveTo(bottomEdge));
    QTRY_VERIFY(view->dropTarget() > lastInView + 20);
    const QPoint at = inList(bottomEdge);
    // The row under the pointer at the drop is the one R0 must take.
    const int onto = view->rowAt(at);
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    view->endRowDrag();
    // R0 lands exactly at the row it was dropped on.
    QCOMPARE(names(w.wb.files()).at(onto), QStringLiteral("R0.nc1"));
    // No scrolling once the drag is over.
    const int after = page->value();
    QTest::qWait(100);
    QCOMPARE(page->value(), after);
}

// Creates the application and runs every test slot.
QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
