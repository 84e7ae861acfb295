/*
 * Shows one file entry as a row: a handle with its 1-based position, the file name, a metadata
 * line for parsed files, an optional warning or error note, move buttons, a quantity field and a
 * remove button. Geometry is computed by hand in relayout and heightForWidth rather than by
 * layouts. Every change of content, width or narrow mode goes through relayout and then
 * updateGeometry. The buttons and the quantity field emit signals that carry the row's current
 * m_index, which FilePanel forwards. Starting a drag and accepting a drop are handed to the
 * FilePanel, which holds the drag state.
 */
#include <workbench/file_row.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include <core/plan/plan.h>
#include <core/text/text.h>
#include <report/theme.h>
#include <workbench/file_panel.h>
#include <workbench/number_field.h>
#include <workbench/row_button.h>
#include <workbench/style.h>
#include <workbench/text_line.h>

namespace korvane {
namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Fonts and colours made once: a drop can build hundreds of rows at a time.
const QFont& rowFont(double px, bool mono = false) {
    static const QFont f13 = themeFont(13);
    static const QFont f115 = themeFont(11.5);
    static const QFont mono125 = themeFont(12.5, true);
    if (mono)
        return mono125;
    // Only 13 selects the 13 px font; any other size without mono gets the 11.5 px font.
    return px == 13 ? f13 : f115;
}

TextLine* textLine(QWidget* parent, TextLine::Wrap wrap, double px, std::string_view colour,
                   bool mono = false) {
    auto* line = new TextLine(parent, wrap);
    line->setFont(rowFont(px, mono));
    line->setColor(themeColor(colour));
    return line;
}

} // namespace

// Joins the position name, the length from fmtLen and the profile with " | ". Start and end cut
// angles are appended, comma separated, only when present. For example, a piece with only an end
// cut ends in "| coupe fin a° / b°".
QString metaText(const Piece& piece, Unit unit) {
    QString text = QStringLiteral("Pièce %1 | %2 | %3")
                       .arg(q(piece.pos_name), q(fmtLen(piece.length, unit, 2)), q(piece.profile));
    QStringList cuts;
    if (piece.hasStartCut)
        cuts.append(
            QStringLiteral("coupe début %1° / %2°").arg(q(piece.cuts.webStart), q(piece.cuts.flangeStart)));
    if (piece.hasEndCut)
        cuts.append(QStringLiteral("coupe fin %1° / %2°").arg(q(piece.cuts.webEnd), q(piece.cuts.flangeEnd)));
    if (!cuts.isEmpty())
        text += QStringLiteral(" | ") + cuts.join(QStringLiteral(", "));
    return text;
}

FileRow::FileRow(FilePanel* panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel) {
    setAcceptDrops(true);
    setFont(rowFont(13));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The row's height depends on its width because the name, metadata and note lines wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_handle = textLine(this, TextLine::Wrap::None, 13, theme::MUTED);
    m_handle->setCursor(Qt::OpenHandCursor);
    m_handle->setToolTip(QStringLiteral("Glisser pour réordonner"));
    m_name = textLine(this, TextLine::Wrap::Anywhere, 12.5, theme::TEXT, true);
    m_meta = textLine(this, TextLine::Wrap::Words, 11.5, theme::MUTED);
    m_up = new RowButton(RowButton::Kind::Small, QStringLiteral("↑"), this);
    m_up->setAccessibleName(QStringLiteral("Monter"));
    m_down = new RowButton(RowButton::Kind::Small, QStringLiteral("↓"), this);
    m_down->setAccessibleName(QStringLiteral("Descendre"));
    m_qtyLabel = textLine(this, TextLine::Wrap::None, 11.5, theme::MUTED);
    m_qtyLabel->setText(QStringLiteral("qté"));
    m_qty = new NumberField(1, 1, 0, this);
    m_qty->setPaintedFrame(true);
    m_qty->setFont(rowFont(12.5, true));
    m_qty->setAccessibleName(QStringLiteral("Quantité"));
    // The buttons, the label and the quantity field keep these fixed sizes, so rightWidth stays
    // constant for the life of the row.
    m_qty->resize(56, m_qty->sizeHint().height());
    m_remove = new RowButton(RowButton::Kind::Remove, QStringLiteral("✕"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_up, m_down, m_remove})
        w->resize(w->sizeHint());
    m_qtyLabel->resize(m_qtyLabel->sizeHint());

    // The lambdas read m_index when clicked, so a row refilled at a new position emits its new
    // index. The ends of the list are guarded by setEntry, which disables these buttons.
    connect(m_up, &QAbstractButton::clicked, this, [this] { emit moveRequested(m_index, m_index - 1); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { emit moveRequested(m_index, m_index + 1); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(m_index); });
    // A quantity counts when Enter is pressed, when the field is left after a change, and at
    // each arrow step.
    connect(m_qty, &QLineEdit::textEdited, this, [this] { m_qtyEdited = true; });
    connect(m_qty, &QLineEdit::returnPressed, this, &FileRow::commitQuantity);
    connect(m_qty, &QLineEdit::editingFinished, this, [this] {
        if (m_qtyEdited)
            commitQuantity();
    });
    connect(m_qty, &NumberField::stepped, this, &FileRow::commitQuantity);
}

void FileRow::placeInTabOrderAfter(QWidget* before) {
    // The panel passes the previous row's remove button, or the drop zone for the first row, so
    // Tab runs through the rows in order.
    QWidget::setTabOrder(before, m_up);
    QWidget::setTabOrder(m_up, m_down);
    QWidget::setTabOrder(m_down, m_qty);
    QWidget::setTabOrder(m_qty, m_remove);
}

void FileRow::setEntry(int index, int count, const FileEntry& entry, Unit unit) {
    m_index = index;
    m_entryId = entry.id;
    const QString name = q(entry.name);
    m_handle->setText(QStringLiteral("⋮⋮ %1.").arg(index + 1));
    m_handle->resize(m_handle->sizeHint());
    m_name->setText(name);
    if (entry.parsed) {
        m_meta->setText(metaText(*entry.parsed, unit));
        // The swatch colour comes from the row's position, not from the file, so it changes when
        // rows are reordered.
        m_meta->setSwatch(themeColor(fileColor(static_cast<std::size_t>(index))));
        m_meta->show();
    } else {
        m_meta->hide();
    }
    QString note;
    bool error = false;
    // An unparsed entry gets an error note, using parseErr when it is non-empty. A parsed entry
    // with ignored blocks gets a warning that lists them.
    if (!entry.parsed) {
        error = true;
        note = entry.parseErr && !entry.parseErr->empty() ? q(*entry.parseErr)
                                                          : QStringLiteral("Fichier illisible");
    } else if (!entry.parsed->ignored.empty()) {
        QStringList tags;
        for (const auto& tag : entry.parsed->ignored)
            tags.append(q(tag));
        note = QStringLiteral("Blocs non pris en charge, ignorés à la fusion : ") +
               tags.join(QStringLiteral(", "));
    }
    // Note lines are created only when first needed. A line that already exists is hidden when the
    // note is empty or of the other kind.
    if (m_warn)
        m_warn->setVisible(!note.isEmpty() && !error);
    if (m_err)
        m_err->setVisible(!note.isEmpty() && error);
    if (!note.isEmpty()) {
        TextLine* line = ensureNote(error);
        line->setText(note);
        line->show();
    }
    m_up->setEnabled(index > 0);
    m_down->setEnabled(index < count - 1);
    const QString qty = QString::number(entry.qty);
    // Rewritten only when it differs, so an unchanged field keeps its cursor and selection.
    if (m_qty->text() != qty)
        m_qty->setText(qty);
    m_qtyEdited = false;
    m_remove->setAccessibleName(QStringLiteral("Retirer ") + name);
    relayout();
    updateGeometry();
}

TextLine* FileRow::ensureNote(bool error) {
    // A reference to the member pointer, so the new line is stored in m_err or m_warn directly and
    // is made only once.
    TextLine*& line = error ? m_err : m_warn;
    if (!line) {
        line = textLine(this, TextLine::Wrap::Words, 11.5, error ? theme::ERR : theme::WARN);
    }
    return line;
}

TextLine* FileRow::noteLine() const {
    // When both notes exist, a visible error wins over a visible warning.
    if (m_err && !m_err->isHidden())
        return m_err;
    if (m_warn && !m_warn->isHidden())
        return m_warn;
    return nullptr;
}

void FileRow::setNarrow(bool narrow) {
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    relayout();
    updateGeometry();
}

// The row's geometry, computed here rather than by nested layouts: with hundreds of rows the
// layouts' own bookkeeping was most of the time a drop of files took to show.
//
// Wide: [handle | name, meta, note] [↑ ↓ qté qty ✕] on one line, the text block taking the
// width left. Narrow: the buttons go under the text, at the right end.
namespace {

constexpr int PAD_X = 13; // 12 px padding inside a 1 px border
constexpr int PAD_Y = 10; // 9 px padding inside a 1 px border
constexpr int GAP = 10;   // between the left and right parts, and handle to text
constexpr int LINE_GAP = 2;

} // namespace

// The gaps must match the steps in relayout's loop. For example, widths of 20, 20, 24, 56 and 20
// give 20+6+20+10+24+6+56+6+20 = 168.
int FileRow::rightWidth() const {
    // ↑ 6 ↓ 6+4 qté 6 qty 6 ✕
    return m_up->width() + 6 + m_down->width() + 10 + m_qtyLabel->width() + 6 + m_qty->width() + 6 +
           m_remove->width();
}

int FileRow::rightHeight() const {
    return std::max({m_up->height(), m_qty->height(), m_remove->height(), m_qtyLabel->height()});
}

// In wide mode the right part takes its width plus a gap; the handle and a gap are always taken,
// with 20 px as the floor. For example, width 600, rightWidth 168 and handle 30 give 574-10-168 =
// 396, and then 396-30-10 = 356.
int FileRow::textWidth(int width) const {
    const int inner = width - 2 * PAD_X;
    const int left = m_narrow ? inner : inner - GAP - rightWidth();
    return std::max(20, left - m_handle->width() - GAP);
}

QList<TextLine*> FileRow::textLines() const {
    // The name is always included, so the gap count below is never negative.
    QList<TextLine*> lines{m_name};
    for (TextLine* line : {m_meta, m_warn, m_err})
        if (line && !line->isHidden())
            lines.append(line);
    return lines;
}

int FileRow::blockHeight(int textW) const {
    int h = 0;
    const QList<TextLine*> lines = textLines();
    for (TextLine* line : lines)
        h += line->heightForWidth(textW);
    return h + LINE_GAP * (static_cast<int>(lines.size()) - 1);
}

// Wide mode uses the taller of the text side and the button side; narrow mode stacks them. For
// example, a text block of 40, a handle of 18 and buttons of 26 give 40+20 = 60 in wide mode and
// 40+10+26+20 = 96 in narrow mode.
int FileRow::heightForWidth(int width) const {
    const int left = std::max(blockHeight(textWidth(width)), m_handle->height());
    const int content = m_narrow ? left + GAP + rightHeight() : std::max(left, rightHeight());
    return content + 2 * PAD_Y;
}

QSize FileRow::sizeHint() const {
    // Wide enough for the name on one line next to the handle and the buttons.
    const int w = 2 * PAD_X + m_handle->width() + GAP + m_name->sizeHint().width() + GAP + rightWidth();
    return {w, heightForWidth(w)};
}

QSize FileRow::minimumSizeHint() const {
    // The 20 is textWidth's floor. The height is 0 because heightForWidth supplies the real
    // height.
    const int w = 2 * PAD_X + (m_narrow ? std::max(rightWidth(), m_handle->width() + GAP + 20)
                                        : m_handle->width() + GAP + 20 + GAP + rightWidth());
    return {w, 0};
}

void FileRow::relayout() {
    const int textW = textWidth(width());
    const int block = blockHeight(textW);
    const int left = std::max(block, m_handle->height());
    const int top = PAD_Y;
    // In wide mode the text block is centred in any extra height; in narrow mode it starts at the
    // top, with the buttons below it.
    const int leftTop = m_narrow ? top : top + std::max(0, (height() - 2 * PAD_Y - left) / 2);
    // The handle stands at the middle of the text block.
    m_handle->move(PAD_X, leftTop + (left - m_handle->height()) / 2);
    int y = leftTop + (left - block) / 2;
    const int x = PAD_X + m_handle->width() + GAP;
    for (TextLine* line : textLines()) {
        const int h = line->heightForWidth(textW);
        line->setGeometry(x, y, textW, h);
        y += h + LINE_GAP;
    }
    const int rightH = rightHeight();
    // The buttons are laid out from the right edge, so they stay right-aligned in both modes.
    int rx = width() - PAD_X - rightWidth();
    const int rightTop = m_narrow ? top + left + GAP : top + std::max(0, (height() - 2 * PAD_Y - rightH) / 2);
    for (QWidget* w : std::initializer_list<QWidget*>{m_up, m_down, m_qtyLabel, m_qty, m_remove}) {
        w->move(rx, rightTop + (rightH - w->height()) / 2);
        rx += w->width() + (w == m_down ? 10 : 6);
    }
}

void FileRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void FileRow::setDragging(bool dragging) {
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    if (dragging) {
        // Each start makes a new effect. setGraphicsEffect deletes the one already installed, and
        // passing null removes it.
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.4);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void FileRow::setDropTarget(bool on) {
    if (on == m_dropTarget)
        return;
    m_dropTarget = on;
    update();
}

void FileRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(m_dropTarget ? theme::ACCENT : theme::BORDER), 1));
    p.setBrush(themeColor(theme::PANEL2));
    // The half-pixel inset puts the 1 px pen on whole pixels. The accent border marks the row
    // under a drag.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void FileRow::commitQuantity() {
    m_qtyEdited = false;
    const std::string value = m_qty->value().toStdString();
    // The typed value is normalised by quantityFromInteger and written back, so the field shows
    // the number that is actually sent.
    const std::int64_t qty = quantityFromInteger(parseInteger(value));
    const QString shown = QString::number(qty);
    if (m_qty->text() != shown)
        m_qty->setText(shown);
    // Carries the entry id along with the index, so a receiver can check that the row still holds
    // the same entry.
    emit quantityCommitted(m_index, m_entryId, qty);
}

bool FileRow::event(QEvent* event) {
    // A line of the row appeared, went or rewrapped: place the lines again and tell the
    // stack of rows.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
        // The event is handled here in full; the base class never sees it.
        return true;
    }
    return QWidget::event(event);
}

void FileRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void FileRow::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first, because startRowDrag does not return until the drag ends.
        m_pressed = false;
        m_panel->startRowDrag(m_index);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FileRow::dragEnterEvent(QDragEnterEvent* event) {
    // Rows take only drags of other rows of this list, never files.
    if (!m_panel->dragIdx() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Draws the accent border until the drag leaves or drops.
    setDropTarget(true);
}

void FileRow::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_panel->dragIdx()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void FileRow::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget(false);
    QWidget::dragLeaveEvent(event);
}

void FileRow::dropEvent(QDropEvent* event) {
    // Cleared even when the drop is refused, so no border is left behind.
    setDropTarget(false);
    if (!m_panel->dragIdx()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_panel->dropOnRow(m_index);
}

} // namespace korvane
