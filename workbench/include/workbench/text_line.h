#pragma once
// A light text widget that wraps to its width: file names break anywhere, other lines at
// word boundaries where they can, handles never. Cheaper than a label for the hundreds of
// list rows: no style sheet, no rich text, one cached measure per text.

#include <QColor>
#include <QString>
#include <QWidget>

namespace korvane {

class TextLine final : public QWidget {
    Q_OBJECT
public:
    enum class Wrap { None, Words, Anywhere };

    explicit TextLine(QWidget* parent = nullptr, Wrap wrap = Wrap::Words);
    Q_DISABLE_COPY_MOVE(TextLine)

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // A coloured square drawn before the text (the file's swatch); invalid colour: none.
    void setSwatch(const QColor& color);
    QColor swatch() const { return m_swatch; }

    bool hasHeightForWidth() const override { return m_wrap != Wrap::None; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textIndent() const;
    int advance() const;
    void invalidate();

    QString m_text;
    QColor m_color;
    QColor m_swatch;
    Wrap m_wrap;
    mutable int m_advance = -1;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace korvane
