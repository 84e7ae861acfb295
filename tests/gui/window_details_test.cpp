// Details of the window a user sees or feels: the drop zone's painted outline and its fade,
// the line about ignored files, the open-file dialog's filter, the pointer over disabled
// buttons, the panel titles' letter spacing, the space under the statistic boxes, the keyboard
// focus ring and the number fields' keys and wheel.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFocusFrame>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

#include <report/theme.h>
#include <workbench/workbench.h>
#include "drawing/bar_header.h"
#include "file_list/drop_zone.h"
#include "file_list/file_panel.h"
#include "gui_support.h"
#include "kit/check_box.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/style.h"
#include "kit/window_style.h"
#include "params/params_panel.h"
#include "preview/preview_panel.h"
#include "preview/stat_box.h"

using namespace korvane;
using korvane::test::names;
using korvane::test::pieceText;

namespace {

struct Window : korvane::test::ShownWindow<> {
    DropZone* zone() const { return wb.filePanel()->dropZone(); }
    IgnoredFilesLine* ignored() const { return wb.filePanel()->ignoredFilesLine(); }
    // Adds readable pieces named after their files.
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
};

// The top of `w`'s content (inside its own margins) in `ancestor`'s coordinates.
int contentTop(const QWidget* w, const QWidget* ancestor) {
    return w->mapTo(ancestor, QPoint(0, w->contentsMargins().top())).y();
}

int bottom(const QWidget* w, const QWidget* ancestor) {
    return w->mapTo(ancestor, QPoint(0, w->height())).y();
}

// How often the colour changes along a row of the image, between x0 and x1.
int colourChanges(const QImage& image, int y, int x0, int x1) {
    int changes = 0;
    for (int x = x0 + 1; x < x1; ++x)
        changes += image.pixel(x, y) != image.pixel(x - 1, y);
    return changes;
}

} // namespace

class WindowDetailsTest final : public QObject {
    Q_OBJECT
private slots:
    void ignoredFiles_lineReplacedAtEachDropClearedWhenListChanges();
    void ignoredFiles_namesShownAsTheyAre();
    void openDialog_offersNc1AndNcInAnyLetterCase();
    void dropZone_outlinePaintedDashed();
    void dropZone_colourFadesInAndOut();
    void disabledButtons_showNotAllowedPointer();
    void panelTitles_absoluteLetterSpacing();
    void statBoxes_spaceBelowIsTheLargerMargin();
    void monoFamily_isFixedPitch();
    void focusRing_keyboardOnlyAroundTheControl();
    void numberField_keysAndWheel();
    void wheel_changesAChoiceOnlyWithFocus();
    void focusLook_onlyTheRingOnlyFromTheKeyboard();
    void stockChoice_showsItsLongestOption();
    void narrowWindow_parametersFitFrom420();
    void focusedControl_keepsItsPlaceWhenThePreviewChanges_data();
    void focusedControl_keepsItsPlaceWhenThePreviewChanges();
};

void WindowDetailsTest::ignoredFiles_lineReplacedAtEachDropClearedWhenListChanges() {
    Window w;
    QVERIFY(w.ignored()->isHidden());
    w.reader.add(QStringLiteral("A.nc1"), pieceText("A"));
    w.reader.add(QStringLiteral("b.NC"), pieceText("B"));
    w.wb.handleFiles({QStringLiteral("/p/A.nc1"), QStringLiteral("/p/notes.txt"), QStringLiteral("/p/b.NC"),
                      QStringLiteral("/p/A.nc1.bak")});
    QTRY_COMPARE(names(w.wb.files()), (QStringList{"A.nc1", "b.NC"}));
    // The line stays with the drop that made it, also once its files have landed.
    QVERIFY(w.ignored()->isVisible());
    QCOMPARE(w.ignored()->text(),
             QStringLiteral("Fichier(s) ignoré(s), ni .nc1 ni .nc : notes.txt, A.nc1.bak"));
    QLabel* label = w.ignored()->findChild<QLabel*>();
    QCOMPARE(label->palette().color(QPalette::WindowText), themeColor(theme::WARN));
    // Under the drop zone, above the list.
    QVERIFY(w.ignored()->y() >= w.zone()->geometry().bottom());
    QVERIFY(w.ignored()->geometry().bottom() <= w.wb.filePanel()->findChild<QWidget*>("filelist")->y());

    // A drop of ignored files only changes nothing but the line.
    QSignalSpy discarded(&w.wb, &Workbench::resultDiscarded);
    w.wb.handleFiles({QStringLiteral("/p/plan.pdf")});
    QCOMPARE(w.ignored()->text(), QStringLiteral("Fichier(s) ignoré(s), ni .nc1 ni .nc : plan.pdf"));
    QTest::qWait(20);
    QCOMPARE(w.wb.files().size(), std::size_t{2});
    QCOMPARE(discarded.count(), 0);

    // The next drop with nothing to ignore takes the line away.
    w.load({"C.nc"});
    QVERIFY(w.ignored()->isHidden());

    // A change of the list clears it: a move, a removal.
    w.wb.handleFiles({QStringLiteral("/p/x.dwg")});
    QVERIFY(w.ignored()->isVisible());
    w.wb.moveFile(0, 1);
    QVERIFY(w.ignored()->isHidden());
    w.wb.handleFiles({QStringLiteral("/p/x.dwg")});
    QVERIFY(w.ignored()->isVisible());
    w.wb.removeFile(0);
    QVERIFY(w.ignored()->isHidden());
}

void WindowDetailsTest::ignoredFiles_namesShownAsTheyAre() {
    Window w;
    w.wb.handleFiles({QStringLiteral("/p/<b>gras<b>.txt"), QStringLiteral("/p/a&amp;b.doc")});
    QLabel* label = w.ignored()->findChild<QLabel*>();
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(),
             QStringLiteral("Fichier(s) ignoré(s), ni .nc1 ni .nc : <b>gras<b>.txt, a&amp;b.doc"));
}

void WindowDetailsTest::openDialog_offersNc1AndNcInAnyLetterCase() {
    QTemporaryDir dir;
    const QStringList all{"A.NC1", "b.nc", "c.Nc1", "d.nC", "e.nc1", "f.txt", "g.nc1.bak", "h.nc2"};
    for (const QString& name : all) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto dialog = makePieceFileDialog(nullptr);
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Fichiers DSTV (*.nc1 *.nc)")});
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
#ifdef Q_OS_WIN
    // Windows' own dialog, which matches the patterns in any letter case itself.
    QVERIFY(!dialog->testOption(QFileDialog::DontUseNativeDialog));
    QSKIP("Windows' own open-file dialog: no list of Qt's to look into");
#endif
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    dialog->setDirectory(dir.path());
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model);
    const QModelIndex root = model->index(dir.path());
    QTRY_COMPARE(model->rowCount(root), 5);
    QStringList listed;
    for (int r = 0; r < model->rowCount(root); ++r)
        listed.append(model->index(r, 0, root).data().toString());
    listed.sort();
    QCOMPARE(listed, (QStringList{"A.NC1", "b.nc", "c.Nc1", "d.nC", "e.nc1"}));
}

void WindowDetailsTest::dropZone_outlinePaintedDashed() {
    Window w;
    DropZone* zone = w.zone();
    QCOMPARE(zone->outlineColor(), themeColor(theme::BORDER));
    QCOMPARE(zone->fillColor().alpha(), 0);
    const QImage image = zone->grab().toImage();
    // Dashes along the straight part of the top edge: the colour keeps changing.
    QVERIFY2(colourChanges(image, 0, 20, image.width() - 20) >= 40,
             qPrintable(QString::number(colourChanges(image, 0, 20, image.width() - 20))));
    // Dash and gap alike: the outline's colour is met along that edge, and so is the panel.
    bool sawOutline = false;
    for (int x = 20; x < image.width() - 20; ++x)
        sawOutline = sawOutline || QColor(image.pixel(x, 0)) == themeColor(theme::BORDER);
    QVERIFY(sawOutline);
}

void WindowDetailsTest::dropZone_colourFadesInAndOut() {
    Window w;
    DropZone* zone = w.zone();
    const QColor accent = themeColor(theme::ACCENT);
    const QColor lit = themeColor(theme::DROP_HOVER);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(zone, &enter);
    // Not at once: the change takes 0.15 s.
    QVERIFY(zone->outlineColor() != accent);
    // Both colours come from one animation: near its end the outline may already round to the
    // accent while the fill's alpha has one step to go, so each is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(zone->outlineColor(), accent, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(zone->fillColor(), lit, 5000);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(zone, &leave);
    QVERIFY(zone->outlineColor() != themeColor(theme::BORDER));
    QTRY_COMPARE_WITH_TIMEOUT(zone->outlineColor(), themeColor(theme::BORDER), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(zone->fillColor().alpha(), 0, 5000);

    // A drag of files lights it the same way, and its end puts it back.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/p/Z.nc"))});
    QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &drag);
    QVERIFY(drag.isAccepted());
    QTRY_COMPARE_WITH_TIMEOUT(zone->outlineColor(), accent, 5000);
    QDragLeaveEvent dragLeave;
    QCoreApplication::sendEvent(zone, &dragLeave);
    QTRY_COMPARE_WITH_TIMEOUT(zone->fillColor().alpha(), 0, 5000);
}

void WindowDetailsTest::disabledButtons_showNotAllowedPointer() {
    Window w;
    QWindow* window = w.wb.windowHandle();
    QVERIFY(QTest::qWaitForWindowExposed(&w.wb));
    auto* merge = w.find<QPushButton>("btnMerge");
    auto* download = w.find<QPushButton>("btnDownload");
    QVERIFY(!merge->isEnabled());
    const auto centreOf = [&](QWidget* target) {
        // Nested layouts settle one level per round (a hidden list moves the panels below it).
        for (int round = 0; round < 4; ++round)
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w.wb.ensureWidgetVisible(target);
        const QPoint at = target->mapTo(&w.wb, target->rect().center());
        if (!w.wb.rect().contains(at))
            qFatal("button out of view");
        return at;
    };
    const auto pointerOver = [&](QWidget* target) {
        // The pointer enters from elsewhere, as a user's does, then rests on the button.
        const QPoint at = centreOf(target);
        QTest::mouseMove(window, QPoint(1, 1));
        QTest::mouseMove(window, at);
        return window->cursor().shape();
    };
    QCOMPARE(pointerOver(merge), Qt::ForbiddenCursor);
    QCOMPARE(pointerOver(download), Qt::ForbiddenCursor);

    // Enabled, the button shows the ordinary pointer; a click on it works.
    w.load({"A.nc1"});
    QVERIFY(merge->isEnabled());
    QCOMPARE(pointerOver(merge), Qt::ArrowCursor);
    QVERIFY(!w.wb.result());
    const QPoint mergeAt = centreOf(merge);
    QVERIFY(korvane::test::awaitMerge(w.wb, [&] { QTest::mouseClick(window, Qt::LeftButton, {}, mergeAt); }));
    QVERIFY(w.wb.result());
    QVERIFY(download->isEnabled());
    QCOMPARE(pointerOver(download), Qt::ArrowCursor);

    // Disabled again (the list emptied): the pointer follows.
    w.wb.removeFile(0);
    QVERIFY(!merge->isEnabled());
    QCOMPARE(pointerOver(merge), Qt::ForbiddenCursor);
}

void WindowDetailsTest::panelTitles_absoluteLetterSpacing() {
    Window w;
    w.load({"A.nc1"});
    int titles = 0;
    for (QLabel* label : w.wb.findChildren<QLabel*>()) {
        if (label->property("role").toString() != QLatin1String("panelTitle"))
            continue;
        ++titles;
        const QFont font = label->font();
        QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
        QVERIFY2(std::fabs(font.letterSpacing() - 0.03 * 13.5) < 1.0 / 64, // Qt keeps 1/64 px
                 qPrintable(QString::number(font.letterSpacing())));
        QVERIFY(std::fabs(font.pointSizeF() - 13.5 * 0.75) < 1e-6); // 13.5 px
        // The same few tenths of a pixel after every letter, wide or narrow.
        QFont plain = font;
        plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        const double added = QFontMetricsF(font).horizontalAdvance(QStringLiteral("WIWI")) -
                             QFontMetricsF(plain).horizontalAdvance(QStringLiteral("WIWI"));
        QVERIFY2(std::fabs(added - 4 * 0.405) < 0.1, qPrintable(QString::number(added)));
    }
    QCOMPARE(titles, 3); // preview and parameters shown; the result panel's title exists hidden
}

void WindowDetailsTest::monoFamily_isFixedPitch() {
    // Figures keep their columns, and the statistic boxes their widths, on every platform: the
    // offscreen one on Windows resolves "monospace" to a proportional face.
    QVERIFY2(QFontInfo(QFont(fonts().mono)).fixedPitch(), qPrintable(fonts().mono));
}

void WindowDetailsTest::statBoxes_spaceBelowIsTheLargerMargin() {
    Window w;
    w.load({"A.nc1"});
    PreviewPanel* panel = w.wb.previewPanel();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* stats = panel->findChild<StatRow*>(QStringLiteral("stats"));
    QVERIFY(stats);
    // Nothing to report: the first bar's header follows, 16 px above its text.
    QVERIFY(panel->previewMsg()->isHidden());
    QTRY_COMPARE(contentTop(panel->barHeader(0), panel) - bottom(stats, panel), 16);

    // With a warning the message box follows, 12 px above its frame.
    w.wb.handleFiles({QStringLiteral("/p/absent.nc1")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{2});
    QVERIFY(panel->previewMsg()->isVisible());
    auto* frame = panel->findChild<QWidget*>(QStringLiteral("previewMsgBody"));
    QVERIFY(frame);
    QTRY_COMPARE(frame->mapTo(panel, QPoint(0, 0)).y() - bottom(stats, panel), 12);
}

void WindowDetailsTest::focusRing_keyboardOnlyAroundTheControl() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.wb));
    auto* kerf = w.find<NumberField>("kerf");
    auto* outname = w.find<QWidget>("outname");
    const auto ringAround = [&w](const QWidget* target, QRect inner) {
        QFocusFrame* ring = WindowStyle::focusRing();
        if (!ring || !ring->isVisible() || ring->widget() != target)
            return false;
        // 2 px of accent, 2 px outside the control's edge (its box for a check box).
        const QImage image = w.wb.grab().toImage();
        const QPoint edge = target->mapTo(&w.wb, QPoint(inner.left() - 4, inner.center().y()));
        return image.pixelColor(edge) == themeColor(theme::ACCENT) &&
               image.pixelColor(edge + QPoint(2, 0)) != themeColor(theme::ACCENT);
    };
    // Tab from a field to the next: the ring goes round it, and follows it when the column
    // scrolls.
    kerf->setFocus(Qt::MouseFocusReason);
    QVERIFY(!WindowStyle::focusRing());
    QTest::keyClick(kerf, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), outname);
    QVERIFY(ringAround(outname, outname->rect()));
    w.wb.resize(1000, 400);
    w.wb.ensureWidgetVisible(w.find<QWidget>("btnMerge"));
    QTRY_VERIFY(ringAround(outname, outname->rect()));
    // A click focuses without a ring; Shift+Tab brings it back, on the number field.
    QTest::mouseClick(kerf, Qt::LeftButton, {}, QPoint(20, kerf->height() / 2));
    QCOMPARE(QApplication::focusWidget(), kerf);
    QVERIFY(!WindowStyle::focusRing());
    QTest::keyClick(kerf, Qt::Key_Tab);
    QTest::keyClick(outname, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), kerf);
    QVERIFY(ringAround(kerf, kerf->rect()));
    // A check box: round its box, not its label.
    auto* tabEnable = w.find<CheckBox>("tabEnable");
    tabEnable->setFocus(Qt::TabFocusReason);
    QVERIFY(ringAround(tabEnable, tabEnable->indicatorRect()));
    // The file list draws its own ring round its buttons.
    w.load({"A.nc1", "B.nc1"});
    w.wb.filePanel()->view()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w.wb.filePanel()->view());
    QVERIFY(!WindowStyle::focusRing());
    // Controls out of the window's column (a dialog's) get none.
    QWidget other;
    auto* field = new QLineEdit(&other);
    other.show();
    field->setFocus(Qt::TabFocusReason);
    QVERIFY(!WindowStyle::focusRing());
}

void WindowDetailsTest::numberField_keysAndWheel() {
    Window w;
    w.wb.resize(1000, 300);
    auto* kerf = w.find<NumberField>("kerf");
    auto* column = w.wb.verticalScrollBar();
    QTRY_VERIFY(column->maximum() > 100);
    column->setValue(column->maximum() / 2);
    kerf->setFocus();
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString after;
        int scrolled; // the column: -1 up, 0 still, 1 down
    };
    const Case cases[] = {
        {"up steps on the grid", Qt::Key_Up, {}, "12.8", 0},
        {"down steps back", Qt::Key_Down, {}, "12.7", 0},
        {"ctrl+up steps once", Qt::Key_Up, Qt::ControlModifier, "12.8", 0},
        {"page down scrolls the column", Qt::Key_PageDown, {}, "12.8", 1},
        {"page up scrolls the column", Qt::Key_PageUp, {}, "12.8", -1},
        {"enter keeps the text", Qt::Key_Return, {}, "12.8", 0},
    };
    QSignalSpy stepped(kerf, &NumberField::stepped);
    QSignalSpy entered(kerf, &NumberField::returnPressed);
    for (const Case& c : cases) {
        const int before = column->value();
        QTest::keyClick(kerf, Qt::Key(c.key), c.modifiers);
        QVERIFY2(kerf->text() == c.after, c.name);
        const int moved = column->value() - before;
        QVERIFY2((moved > 0) - (moved < 0) == c.scrolled, c.name);
    }
    QCOMPARE(stepped.count(), 3);
    QCOMPARE(entered.count(), 1);
    QVERIFY2(!kerf->findChild<QLineEdit*>()->hasSelectedText(), "enter selects nothing");
    // The wheel never changes the value: the field leaves it to the column.
    QWheelEvent wheel(QPointF(5, 5), kerf->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(kerf, &wheel);
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(kerf->text(), QStringLiteral("12.8"));
    // Typed text is never refused; the arrows under the pointer step it.
    kerf->setText(QStringLiteral("abc"));
    QCOMPARE(kerf->text(), QStringLiteral("abc"));
    const QRect arrows = NumberField::arrowsRect(kerf->rect());
    kerf->setText(QStringLiteral("1"));
    QTest::mouseClick(kerf, Qt::LeftButton, {}, arrows.center() - QPoint(0, 4));
    QCOMPARE(kerf->text(), QStringLiteral("1.1"));
    QTest::mouseClick(kerf, Qt::LeftButton, {}, arrows.center() + QPoint(0, 4));
    QCOMPARE(kerf->text(), QStringLiteral("1"));
}

void WindowDetailsTest::wheel_changesAChoiceOnlyWithFocus() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.wb));
    w.wb.resize(420, 500);
    auto* column = w.wb.verticalScrollBar();
    QTRY_VERIFY(column->maximum() > 100);
    const auto turn = [](QWidget* target) {
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        return wheel.isAccepted();
    };
    // Over a choice or a field the user has not picked, the wheel scrolls the page and leaves
    // both the value and the focus alone; a choice with the focus changes with it.
    for (const char* id : {"stockSel", "unit"}) {
        auto* box = w.find<QComboBox>(id);
        QVERIFY2(box->focusPolicy() == Qt::StrongFocus, id);
        w.find<QWidget>("outname")->setFocus(Qt::MouseFocusReason);
        QVERIFY2(!turn(box), id); // left to the column, which scrolls
        QVERIFY2(box->currentIndex() == 0, id);
        QVERIFY2(!box->hasFocus(), id);
        box->setFocus(Qt::MouseFocusReason);
        QVERIFY2(turn(box), id);
        QVERIFY2(box->currentIndex() == 1, id);
        box->setCurrentIndex(0);
    }
    // The result's zoom is the same kind of choice; a number field never takes the wheel's
    // focus either (and never changes with the wheel, see numberField_keysAndWheel).
    QCOMPARE(w.find<QComboBox>("zoom")->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(w.find<NumberField>("kerf")->focusPolicy(), Qt::StrongFocus);
}

void WindowDetailsTest::focusLook_onlyTheRingOnlyFromTheKeyboard() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.wb));
    w.load({"A.nc1"});
    auto* merge = w.find<QPushButton>("btnMerge");
    auto* tabEnable = w.find<CheckBox>("tabEnable");
    // The controls look the same with and without the focus: no tinted rectangle inside
    // them, whatever brought the focus (the ring stands outside them, on its own layer).
    for (QWidget* control : std::initializer_list<QWidget*>{merge, tabEnable}) {
        const QByteArray where = control->objectName().toUtf8();
        w.find<QWidget>("outname")->setFocus(Qt::MouseFocusReason);
        const QImage without = control->grab().toImage();
        for (Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason, Qt::OtherFocusReason}) {
            w.find<QWidget>("outname")->setFocus(Qt::MouseFocusReason);
            control->setFocus(reason);
            QVERIFY2(control->hasFocus(), where);
            QVERIFY2(control->grab().toImage() == without, where);
            QVERIFY2((WindowStyle::focusRing() != nullptr) == (reason == Qt::TabFocusReason), where);
        }
    }
    // Back from a dialog, a control keeps the look it had: the ring after the keyboard, none
    // after a click.
    QWidget dialog;
    dialog.resize(200, 100);
    const auto awayAndBack = [&] {
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!WindowStyle::focusRing());
        dialog.hide();
        w.wb.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.wb));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(merge));
    };
    merge->setFocus(Qt::TabFocusReason);
    awayAndBack();
    QVERIFY(WindowStyle::focusRing() && WindowStyle::focusRing()->widget() == merge);
    w.find<QWidget>("outname")->setFocus(Qt::MouseFocusReason);
    merge->setFocus(Qt::MouseFocusReason);
    awayAndBack();
    QVERIFY(!WindowStyle::focusRing());
}

void WindowDetailsTest::stockChoice_showsItsLongestOption() {
    Window w;
    // The text, its side padding (10 px) and the arrow's room (26 px) fit in the choice.
    for (const char* id : {"stockSel", "unit"}) {
        auto* box = w.find<QComboBox>(id);
        for (int i = 0; i < box->count(); ++i) {
            const int needed = box->fontMetrics().horizontalAdvance(box->itemText(i)) + 10 + 26;
            QVERIFY2(box->width() >= needed, qPrintable(box->itemText(i)));
        }
        QVERIFY(box->width() >= 160);
    }
}

void WindowDetailsTest::narrowWindow_parametersFitFrom420() {
    Window w;
    w.load({"A.nc1"});
    auto* sel = w.find<QComboBox>("stockSel");
    sel->setCurrentIndex(sel->findData(QStringLiteral("multi")));
    w.find<QCheckBox>("tabEnable")->setChecked(true);
    for (int width : {420, 520, 1000}) {
        const QByteArray where = "width " + QByteArray::number(width);
        w.wb.resize(width, 500);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTRY_COMPARE(w.wb.width(), width);
        QWidget* viewport = w.wb.viewport();
        // No horizontal scrolling, and every control of the panel within the page's width.
        QVERIFY2(!w.wb.horizontalScrollBar()->isVisible() || w.wb.horizontalScrollBar()->maximum() == 0,
                 where);
        auto* panel = w.wb.findChild<QWidget*>(QStringLiteral("paramsPanel"));
        QVERIFY2(panel->mapTo(viewport, QPoint(panel->width(), 0)).x() <= viewport->width(), where);
        for (QWidget* control : panel->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(panel) || control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control) &&
                !qobject_cast<QLineEdit*>(control) && !qobject_cast<QComboBox*>(control) &&
                !qobject_cast<QAbstractSpinBox*>(control))
                continue;
            const int right = control->mapTo(panel, QPoint(control->width(), 0)).x();
            QVERIFY2(right <= panel->width() - 20,
                     where + ' ' + control->objectName().toUtf8() + ' ' + QByteArray::number(right));
        }
    }
}

// Thirty pieces of 2 m on 2.5 m stock bars: ticking "Répartir…" turns one bar into thirty,
// typing a longer stock length halves them; the preview above the parameters grows or
// shrinks by thousands of pixels, and the control in use stays where it was on screen.
void WindowDetailsTest::focusedControl_keepsItsPlaceWhenThePreviewChanges_data() {
    QTest::addColumn<bool>("splitBefore");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed"); // empty: the space bar
    QTest::addColumn<int>("barsAfter");
    QTest::newRow("ticking Répartir") << false << "autoSplit" << QString() << 30;
    QTest::newRow("unticking Répartir") << true << "autoSplit" << QString() << 1;
    QTest::newRow("typing a stock length") << true << "stockCustom"
                                           << "4500" << 15;
}

void WindowDetailsTest::focusedControl_keepsItsPlaceWhenThePreviewChanges() {
    QFETCH(bool, splitBefore);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, barsAfter);
    Window w;
    QStringList paths;
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("P%1.nc1").arg(i);
        w.reader.add(name, pieceText("P" + std::to_string(i), "2000"));
        paths.append(QStringLiteral("/pieces/") + name);
    }
    w.wb.handleFiles(paths);
    QTRY_COMPARE(w.wb.files().size(), std::size_t{30});
    auto* stock = w.find<QComboBox>("stockSel");
    stock->setCurrentIndex(stock->findData(QStringLiteral("custom")));
    w.find<NumberField>("stockCustom")->setText(QStringLiteral("2500"));
    w.find<QCheckBox>("autoSplit")->setChecked(splitBefore);
    QTRY_COMPARE(w.wb.previewPanel()->barCount(), splitBefore ? 30 : 1);

    auto* target = w.find<QWidget>(qPrintable(control));
    const auto placeOnScreen = [&] { return target->mapTo(w.wb.viewport(), QPoint(0, 0)).y(); };
    QTRY_VERIFY([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w.wb.ensureWidgetVisible(target, 0, 200);
        return placeOnScreen() >= 0 && placeOnScreen() + target->height() <= w.wb.viewport()->height();
    }());
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    const int before = placeOnScreen();
    const int previewBefore = w.wb.previewPanel()->height();
    if (typed.isEmpty()) {
        QTest::keyClick(target, Qt::Key_Space);
    } else {
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, typed);
    }
    QTRY_COMPARE(w.wb.previewPanel()->barCount(), barsAfter);
    // Laid out: the preview took its new height.
    QTRY_VERIFY2(std::abs(w.wb.previewPanel()->height() - previewBefore) > 1000,
                 qPrintable(QString::number(w.wb.previewPanel()->height() - previewBefore)));
    QVERIFY(target->hasFocus());
    QCOMPARE(placeOnScreen(), before);
}

QTEST_MAIN(WindowDetailsTest)
#include "window_details_test.moc"
