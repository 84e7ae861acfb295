#pragma once
// The header line of a bar, in the preview and in the result: its items spread to both ends
// of the line, centred on it, 10 px apart, wrapping to further lines when the width runs out.
// Texts are painted; a widget (the per-bar save button) may stand as the last item, always at
// the right end.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace korvane {

class BarHeader final : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString text;
        QFont font;
        QColor color;
    };

    explicit BarHeader(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(BarHeader)

    void setItems(std::vector<Item> items);
    // A bar's name in bold, then its figures in the muted monospaced face: every bar header.
    void setBar(const QString& name, const QString& meta);
    // A child widget placed after the texts; the header takes it as its child.
    void setTrailingWidget(QWidget* widget);
    QWidget* trailingWidget() const { return m_trailing; }

    QStringList texts() const;
    // Where each text item (then the trailing widget) stands, in the header's coordinates.
    std::vector<QRect> itemRects() const { return arrange(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QSize> itemSizes() const;
    std::vector<QRect> arrange(int width, int* height = nullptr) const;
    void placeTrailing();

    std::vector<Item> m_items;
    mutable std::vector<QSize> m_sizes; // of the texts, measured once per setItems
    QWidget* m_trailing = nullptr;
};

} // namespace korvane
