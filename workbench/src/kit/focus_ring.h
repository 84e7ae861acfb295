#pragma once
// The keyboard focus ring: a 2 px accent outline 2 px outside the focused control, shown only
// when the focus came from the keyboard, so a mouse user is not distracted by it.

#include <QPointer>
#include <QWidget>

namespace korvane {

class FocusRing final : public QWidget {
    Q_OBJECT
public:
    // host: the widget that contains the controls and holds the ring above them.
    explicit FocusRing(QWidget* host);
    Q_DISABLE_COPY_MOVE(FocusRing)
    ~FocusRing() override;

    QWidget* target() const { return m_target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void track(QWidget* target);
    void untrack();
    void place();

    QWidget* m_host;
    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    int m_radius = 8;
};

} // namespace korvane
