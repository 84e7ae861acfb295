#pragma once
// A text painted with a font and colour of its own. The panels' style sheet gives every widget
// it reaches the proportional family; these texts keep the monospaced family where the look
// asks for it, and add no style-sheet work per widget. Long summaries (a bar of hundreds of
// pieces) paint only the lines in view.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

namespace korvane {

class PaintedText final : public QWidget {
    Q_OBJECT
public:
    // None: one line per text line, elided when too wide. PreWrap: line breaks and runs of
    // spaces kept, long lines wrapped at word boundaries (anywhere when a word is too long).
    enum class Wrap { None, PreWrap };

    explicit PaintedText(const QFont& font, const QColor& color, Wrap wrap = Wrap::None,
                         QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PaintedText)

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    const QFont& textFont() const { return m_font; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // The height of one line in pixels; 0 takes the font's own.
    void setLineHeight(double px);
    double lineHeight() const;

    // The width the text takes without wrapping, padding included.
    int naturalWidth() const;
    // The number of lines at a given width (padding included).
    int lineCount(int width) const;

    bool hasHeightForWidth() const override { return m_wrap == Wrap::PreWrap; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        int start = 0;
        int length = 0;
    };
    const std::vector<Line>& linesFor(int textWidth) const;
    void invalidate();

    QString m_text;
    QFont m_font;
    QColor m_color;
    Wrap m_wrap;
    double m_lineHeight = 0;
    mutable int m_natural = -1;
    mutable int m_linesWidth = -2; // width the cached lines were broken for
    mutable std::vector<Line> m_lines;
};

} // namespace korvane
