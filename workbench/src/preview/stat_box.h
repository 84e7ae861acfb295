#pragma once
// The statistic boxes of the preview: a figure over its caption, in a row of boxes that share
// the row's width, at least 140 px each, 10 px apart, wrapping when the width runs out.

#include <QString>
#include <QWidget>

#include <vector>

namespace korvane {

class PaintedText;

class StatBox final : public QWidget {
    Q_OBJECT
public:
    // valueId and captionId name the figure and the caption (empty: unnamed).
    StatBox(const QString& valueId, const QString& captionId, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(StatBox)

    void setTexts(const QString& value, const QString& caption);
    PaintedText* value() const { return m_value; }
    PaintedText* caption() const { return m_caption; }

    // The narrowest the box may be: 140 px, or its figure's width when wider.
    int minimumBoxWidth() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTexts();

    PaintedText* m_value;
    PaintedText* m_caption;
};

class StatRow final : public QWidget {
    Q_OBJECT
public:
    explicit StatRow(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(StatRow)

    void addBox(StatBox* box);
    // Lays the boxes out again after one was shown, hidden or changed its figure.
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QRect> arrange(int width, int* height) const;

    std::vector<StatBox*> m_boxes;
};

} // namespace korvane
