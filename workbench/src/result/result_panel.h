#pragma once
// The result panel: the report buttons, the drawing zoom and, per merged bar, its header with
// its own save button, its summary, its verification and the face drawing read back from the
// written file.

#include <vector>

#include <core/merge/merge.h>
#include <core/units/units.h>
#include "kit/panel.h"

class QComboBox;
class QPushButton;

namespace korvane {

class BarHeader;
class InlineMessage;
class PaintedText;
class RowButton;
class DrawingView;

class ResultPanel final : public Panel {
    Q_OBJECT
public:
    explicit ResultPanel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultPanel)

    // Redraws every bar's block from the result.
    void showResult(const MergeResult& result, Unit unit);
    // The drawing zoom: the choice read as a decimal, NaN and 0 giving 1.
    double zoom() const;

    QWidget* resultBars() const { return m_resultBars; }
    QComboBox* zoomChoice() const { return m_zoom; }

    // The bars shown by the last showResult, and the parts of each bar's block.
    int barCount() const { return m_barCount; }
    BarHeader* barHeader(int bar) const;
    RowButton* saveButton(int bar) const;
    PaintedText* summary(int bar) const;
    InlineMessage* verification(int bar) const;
    DrawingView* faceView(int bar) const;
    // The width the last face drawings were laid out for (before the zoom).
    int baseWidth() const { return m_baseWidth; }

signals:
    void zoomChanged();
    void csvRequested();
    void printRequested();
    // The small "Enregistrer" button of bar `barIndex` (from 0) was pressed.
    void saveBarRequested(int barIndex);
    // The result area took another width without the window being resized (the column's
    // scroll bar came or went): the face drawings no longer fit it and want a redraw.
    void barsWidthChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BarBlock {
        QWidget* box = nullptr;
        BarHeader* header = nullptr;
        RowButton* save = nullptr;
        PaintedText* summary = nullptr;
        InlineMessage* verification = nullptr;
        DrawingView* view = nullptr;
    };

    BarBlock makeBlock(int index);
    const BarBlock* block(int bar) const;

    QPushButton* m_btnCsv;
    QPushButton* m_btnPrint;
    QComboBox* m_zoom;
    QWidget* m_resultBars;
    std::vector<BarBlock> m_blocks;
    int m_barCount = 0;
    int m_baseWidth = 0;
};

} // namespace korvane
