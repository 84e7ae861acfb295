#include "preview/stat_box.h"

#include <QPainter>

#include <algorithm>

#include <report/theme.h>
#include "kit/painted_text.h"
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int BOX_MIN_WIDTH = 140;
constexpr int GAP = 10;
constexpr int PAD_X = 14;
constexpr int PAD_Y = 10;
constexpr int BORDER = 1;
constexpr int TEXT_GAP = 2;

} // namespace

StatBox::StatBox(const QString& valueId, const QString& captionId, QWidget* parent)
    : QWidget(parent) {
    m_value =
        new PaintedText(themeFont(21, true, 600), themeColor(theme::TEXT), PaintedText::Wrap::None, this);
    m_value->setObjectName(valueId);
    m_caption = new PaintedText(themeFont(11.5), themeColor(theme::MUTED), PaintedText::Wrap::PreWrap, this);
    m_caption->setObjectName(captionId);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatBox::setTexts(const QString& value, const QString& caption) {
    m_value->setText(value);
    m_caption->setText(caption);
    setAccessibleName(value + QLatin1Char(' ') + caption);
    placeTexts();
}

int StatBox::minimumBoxWidth() const {
    return std::max(BOX_MIN_WIDTH, m_value->naturalWidth() + 2 * (PAD_X + BORDER));
}

int StatBox::heightForWidth(int width) const {
    const int inner = width - 2 * (PAD_X + BORDER);
    return 2 * (PAD_Y + BORDER) + m_value->sizeHint().height() + TEXT_GAP + m_caption->heightForWidth(inner);
}

QSize StatBox::sizeHint() const {
    const int w = minimumBoxWidth();
    return {w, heightForWidth(w)};
}

void StatBox::placeTexts() {
    const int inner = width() - 2 * (PAD_X + BORDER);
    const int valueHeight = m_value->sizeHint().height();
    m_value->setGeometry(BORDER + PAD_X, BORDER + PAD_Y, inner, valueHeight);
    m_caption->setGeometry(BORDER + PAD_X, BORDER + PAD_Y + valueHeight + TEXT_GAP, inner,
                           m_caption->heightForWidth(inner));
}

void StatBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTexts();
}

void StatBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(theme::BORDER), 1));
    p.setBrush(themeColor(theme::PANEL2));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

StatRow::StatRow(QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatRow::addBox(StatBox* box) {
    box->setParent(this);
    m_boxes.push_back(box);
    relayout();
}

std::vector<QRect> StatRow::arrange(int width, int* height) const {
    std::vector<QRect> rects(m_boxes.size());
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (!m_boxes[i]->isHidden())
            shown.push_back(i);
    }
    // As many boxes on a line as fit at their narrowest, the lines then evened out: six boxes
    // on two lines stand three and three, none alone on a line of its own ("neuf acheté" on a
    // stock list).
    const auto lineEnd = [&](std::size_t i, std::size_t cap) {
        std::size_t end = i;
        int used = 0;
        while (end < shown.size() && end - i < cap) {
            const int next = used + (end > i ? GAP : 0) + m_boxes[shown[end]]->minimumBoxWidth();
            if (end > i && next > width)
                break;
            used = next;
            ++end;
        }
        return end;
    };
    std::size_t lines = 0;
    for (std::size_t i = 0; i < shown.size(); i = lineEnd(i, shown.size()))
        ++lines;
    std::size_t cap = lines > 1 ? (shown.size() + lines - 1) / lines : shown.size();
    std::size_t evened = 0;
    for (std::size_t i = 0; i < shown.size(); i = lineEnd(i, cap))
        ++evened;
    if (evened > lines)
        cap = shown.size(); // boxes of very different widths: the fullest lines first
    int y = 0;
    std::size_t i = 0;
    while (i < shown.size()) {
        const std::size_t end = lineEnd(i, cap);
        // The line's boxes share its width equally, except that none is made narrower than
        // its own minimum: those keep their minimum and the others share the rest.
        std::vector<int> widths(end - i, 0);
        int free = std::max(0, width - GAP * static_cast<int>(end - i - 1));
        bool again = true;
        while (again) {
            again = false;
            int open = 0;
            for (int w : widths)
                open += w == 0;
            if (open == 0)
                break;
            for (std::size_t k = i; k < end; ++k) {
                const int min = m_boxes[shown[k]]->minimumBoxWidth();
                if (widths[k - i] == 0 && min > free / open) {
                    widths[k - i] = min;
                    free -= min;
                    again = true;
                    break;
                }
            }
        }
        int open = 0;
        for (int w : widths)
            open += w == 0;
        int rest = open > 0 ? std::max(0, free) % open : 0;
        int lineHeight = 0;
        int x = 0;
        for (std::size_t k = i; k < end; ++k) {
            int& w = widths[k - i];
            if (w == 0) {
                // The remainder goes pixel by pixel so that the line ends flush.
                w = std::max(0, free) / open + (rest > 0 ? 1 : 0);
                rest = std::max(0, rest - 1);
            }
            rects[shown[k]] = QRect(x, y, w, 0);
            lineHeight = std::max(lineHeight, m_boxes[shown[k]]->heightForWidth(w));
            x += w + GAP;
        }
        for (std::size_t k = i; k < end; ++k)
            rects[shown[k]].setHeight(lineHeight); // boxes of a line stand equally tall
        y += lineHeight;
        i = end;
        if (i < shown.size())
            y += GAP;
    }
    // No space of its own below the row: its 6 px meet the space above whatever follows in the
    // preview (12 px above the message box or the piece table, 16 px above a bar's header),
    // and where two such spaces meet the larger one stands, not their sum.
    if (height)
        *height = y;
    return rects;
}

void StatRow::relayout() {
    const std::vector<QRect> rects = arrange(width(), nullptr);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (!m_boxes[i]->isHidden())
            m_boxes[i]->setGeometry(rects[i]);
    }
    updateGeometry();
}

int StatRow::heightForWidth(int width) const {
    int h = 0;
    arrange(width, &h);
    return h;
}

QSize StatRow::sizeHint() const {
    int w = 0;
    for (const StatBox* box : m_boxes) {
        if (!box->isHidden())
            w += box->minimumBoxWidth() + GAP;
    }
    w = std::max(0, w - GAP);
    return {w, heightForWidth(w)};
}

QSize StatRow::minimumSizeHint() const {
    return {BOX_MIN_WIDTH, heightForWidth(std::max(width(), BOX_MIN_WIDTH))};
}

void StatRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace korvane
