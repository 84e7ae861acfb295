#pragma once
// The window's style: Qt's own style (Fusion) with the window's keyboard focus ring and the
// number fields' parts. The style sheet gives the colours and boxes; this style draws what a
// style sheet cannot.
//
// The focus ring is a 2 px accent outline 2 px outside the focused control, shown only when the
// focus came from the keyboard (Tab, Shift+Tab, a shortcut), so a mouse user is not distracted
// by it; it is the only focus look (no tinted focus rectangle). It is a QFocusFrame drawn by
// this style: Qt tells a style of every focus change with its reason, and the frame follows the
// control when it moves or the column scrolls.

#include <QPointer>
#include <QProxyStyle>

class QFocusFrame;

namespace korvane {

class WindowStyle final : public QProxyStyle {
    Q_OBJECT
public:
    WindowStyle();
    Q_DISABLE_COPY_MOVE(WindowStyle)

    // The controls of `area` (and of its children) show the ring. A control that draws its own
    // ring around its focused part sets the property "ownFocusRing"; "focusRadius" gives the
    // ring's corner radius when the control's own is not the usual one.
    static void ringControlsOf(QWidget* area);
    // The frame on view, if any (for the tests).
    static QFocusFrame* focusRing();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;

protected:
    bool event(QEvent* event) override;

private:
    void followFocus(Qt::FocusReason reason);

    QPointer<QFocusFrame> m_ring;
    QPointer<QWidget> m_ringedBefore; // the ringed control when its window lost the focus
};

// Makes WindowStyle the application's style (once; a style is the application's).
void useWindowStyle();

} // namespace korvane
