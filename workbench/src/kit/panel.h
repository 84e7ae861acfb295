#pragma once
// A panel of the column: dark box, rounded border, optional title in small capitals.

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace korvane {

class Panel : public QFrame {
    Q_OBJECT
public:
    // An empty title gives a panel without a title line.
    explicit Panel(const QString& title, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(Panel)

protected:
    QVBoxLayout* body() const { return m_body; }
    // The width inside the panel's padding; 0 while the window is not shown.
    int bodyInnerWidth() const;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_body;
};

// A panel title or section label: muted, semi-bold, in capitals with a little letter spacing.
QLabel* makeTitle(const QString& text, QWidget* parent);

} // namespace korvane
