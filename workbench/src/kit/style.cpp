/*
 * Builds the application's look from the theme's colour and font-family strings. It resolves the
 * sans and mono families once, turns theme colours into QColors, a dark QPalette and a style sheet
 * whose @-placeholders are filled with theme values. themeFont and styleSheet both use the
 * families cached by fonts(). setStyleFlag and setStyleValue change dynamic properties that the
 * sheet's selectors read, and repolish so the change shows. useStateCursor lays a transparent
 * CursorShield sibling over a widget so that, while it is disabled, the pointer becomes the
 * not-allowed one.
 */
#include "kit/style.h"

#include <QColor>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <cmath>

#include <report/theme.h>

namespace korvane {
namespace {

// The bytes are read as Latin-1, one character per byte.
QString qs(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Sizes are device-independent pixels; Qt takes only whole pixels, so fractional sizes go
// through points at the 96-per-inch logical resolution.
QString px(double v) {
    // A whole value stays in pixels ("13px"). A fractional one becomes points at 0.75 pt per px:
    // 13.5 gives "10.125pt".
    if (v == std::floor(v))
        return QString::number(static_cast<int>(v)) + QStringLiteral("px");
    return QString::number(v * 0.75, 'g', 6) + QStringLiteral("pt");
}

template <std::size_t N>
QString pickFamily(const std::array<std::string_view, N>& list, QFontDatabase::SystemFont generic) {
    const QStringList installed = QFontDatabase::families();
    // The last entry of the list is never matched against the installed families. After the
    // earlier entries fail, the platform's system font of the given kind is tried instead.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const QString name = qs(list[i]);
        if (installed.contains(name, Qt::CaseInsensitive))
            return name;
    }
    const QFont system = QFontDatabase::systemFont(generic);
    // A general font is taken as it is; a fixed font only when it really has fixed pitch.
    if (generic != QFontDatabase::FixedFont || QFontInfo(system).fixedPitch())
        return system.family();
    // A platform that cannot resolve its own fixed family (Qt's offscreen platform on Windows
    // reads font files without aliases: "monospace" becomes the first family it has, a
    // proportional one): the first fixed-pitch family installed, so that figures keep their
    // columns.
    for (const QString& family : installed) {
        // Private families are skipped because they are the platform's internal fonts.
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            return family;
    }
    return system.family();
}

// Over a disabled widget Qt shows the pointer of its nearest enabled ancestor, never the
// widget's own. So the not-allowed pointer sits on a transparent sibling laid over the
// disabled button; it follows the button's place and goes when the button is enabled. Clicks
// on it go on to the parent, as clicks on the disabled button itself would.
class CursorShield final : public QWidget {
public:
    // The shield is the target's sibling under the same parent, so it can cover the target's
    // geometry exactly.
    explicit CursorShield(QWidget* target)
        : QWidget(target->parentWidget())
        , m_target(target) {
        setObjectName(target->objectName() + QStringLiteral("DisabledCursor"));
        setCursor(Qt::ForbiddenCursor);
        setFocusPolicy(Qt::NoFocus);
        target->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_target) {
            switch (event->type()) {
            case QEvent::EnabledChange:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
                follow();
                break;
            default:
                break;
            }
        }
        // Returning false lets the target still receive every event it is sent.
        return false;
    }

private:
    void follow() {
        // This follows the target when a ParentChange moves it under another widget.
        if (parentWidget() != m_target->parentWidget())
            setParent(m_target->parentWidget());
        setGeometry(m_target->geometry());
        // isHidden is true only for an explicitly hidden target, so a target hidden through an
        // ancestor still counts as shown. The shield shares that ancestor, so it is hidden along
        // with it.
        const bool shown = !m_target->isEnabled() && !m_target->isHidden();
        setVisible(shown);
        // raise stacks the shield above the target among their siblings, so the pointer lands on
        // the shield.
        if (shown)
            raise();
    }

    QWidget* m_target;
};

} // namespace

void useStateCursor(QWidget* widget) {
    // With no parent there is nowhere to put a sibling. The property stops a second call from
    // stacking a second shield.
    if (!widget->parentWidget() || widget->property("stateCursor").toBool())
        return;
    widget->setProperty("stateCursor", true);
    // The pointer is not kept: the shield is a child of the target's parent, which deletes it with
    // itself.
    new CursorShield(widget);
}

Fonts resolveFonts() {
    return {pickFamily(theme::SANS, QFontDatabase::GeneralFont),
            pickFamily(theme::MONO, QFontDatabase::FixedFont)};
}

const Fonts& fonts() {
    // A function-local static: the family lookup runs on the first call only, and every later call
    // returns the same pair.
    static const Fonts resolved = resolveFonts();
    return resolved;
}

QFont themeFont(double px, bool mono, int weight) {
    QFont font(mono ? fonts().mono : fonts().sans);
    // This is the same rule as px(): 12 sets 12 pixels, while 12.5 sets 9.375 points.
    if (px == std::floor(px))
        font.setPixelSize(static_cast<int>(px));
    else
        font.setPointSizeF(px * 0.75);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QColor themeColor(std::string_view name) {
    // QColor parses the theme string. A name it cannot read gives an invalid colour.
    return QColor(qs(name));
}

QPalette darkPalette() {
    using namespace theme;
    QPalette p;
    p.setColor(QPalette::Window, QColor(qs(BG)));
    p.setColor(QPalette::WindowText, QColor(qs(TEXT)));
    p.setColor(QPalette::Base, QColor(qs(PANEL2)));
    p.setColor(QPalette::AlternateBase, QColor(qs(PANEL)));
    p.setColor(QPalette::Text, QColor(qs(TEXT)));
    p.setColor(QPalette::Button, QColor(qs(PANEL2)));
    p.setColor(QPalette::ButtonText, QColor(qs(TEXT)));
    p.setColor(QPalette::Highlight, QColor(qs(ACCENT)));
    p.setColor(QPalette::HighlightedText, QColor(qs(BUTTON_TEXT)));
    p.setColor(QPalette::ToolTipBase, QColor(qs(PANEL2)));
    p.setColor(QPalette::ToolTipText, QColor(qs(TEXT)));
    p.setColor(QPalette::PlaceholderText, QColor(qs(MUTED)));
    p.setColor(QPalette::Light, QColor(qs(BORDER)));
    p.setColor(QPalette::Midlight, QColor(qs(BORDER)));
    p.setColor(QPalette::Mid, QColor(qs(BORDER)));
    p.setColor(QPalette::Dark, QColor(qs(BG)));
    p.setColor(QPalette::Shadow, QColor(qs(BG)));
    p.setColor(QPalette::Link, QColor(qs(ACCENT)));
    // Only the three text roles get a disabled colour; every other role keeps its colour when
    // disabled.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(qs(DISABLED_TEXT)));
    return p;
}

QString styleSheet(const Fonts& fonts) {
    using namespace theme;
    // Quoting keeps a family name with spaces as one value in the sheet.
    const QString sans = QStringLiteral("\"%1\"").arg(fonts.sans);
    const QString mono = QStringLiteral("\"%1\"").arg(fonts.mono);
    // Placeholders are replaced in one pass below: %-free keys keep the rules readable.
    QString css = QStringLiteral(R"CSS(
* { font-family: @sans; }
QLabel { color: @text; font-size: 13px; }
QToolTip { background: @panel2; color: @text; border: 1px solid @border; padding: 4px 6px; }

#heading { font-size: 20px; font-weight: 600; color: @text; }
#subline { font-size: 13px; color: @muted; }

QLabel[role="panelTitle"] { font-size: @13_5; font-weight: 600; color: @muted; }
QLabel[role="fieldLabel"] { font-size: @12_5; color: @muted; }
QLabel[role="hint"] { font-size: 12px; color: @muted; }
QLabel[role="zoomLabel"] { font-size: 13px; color: @text; }

QLineEdit, QComboBox, QAbstractSpinBox {
    background: @panel2; border: 1px solid @border; color: @text; border-radius: 7px;
    padding: 8px 10px; font-family: @mono; font-size: 13px;
    selection-background-color: @accent; selection-color: @btntext;
}
QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus { border-color: @accent; }
QLineEdit[invalid="true"], QAbstractSpinBox[invalid="true"] { border-color: @err; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { border: none; }
QComboBox { padding-right: 26px; combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 24px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url(:/workbench/chevron.png); width: 10px; height: 6px; }
QComboBoxPrivateContainer { background: @panel2; border: 1px solid @border; }
QComboBox QAbstractItemView::item { padding: 5px 10px; border: none; }
QComboBox QAbstractItemView::item:selected { background: @accent; color: @btntext; padding: 5px 10px; }
QComboBox QAbstractItemView {
    background: @panel2; color: @text; border: none; outline: none;
    selection-background-color: @accent; selection-color: @btntext; font-family: @mono; font-size: 13px;
}

QCheckBox { font-size: 13px; color: @text; spacing: 8px; }
QCheckBox:disabled { color: @muted; }
QCheckBox::indicator {
    width: 14px; height: 14px; border: 1px solid @muted; border-radius: 3px; background: @panel2;
}
QCheckBox::indicator:hover { border-color: @text; }
QCheckBox::indicator:checked { background: @accent; border-color: @accent; image: url(:/workbench/check.png); }
QCheckBox::indicator:disabled { border-color: @border; background: @panel; }

QPushButton[kind="primary"] {
    background: @accent; color: @btntext; border: none; border-radius: 8px;
    padding: 10px 18px; font-size: @13_5; font-weight: 600;
}
QPushButton[kind="primary"]:hover { background: @accent2; }
QPushButton[kind="secondary"] {
    background: @panel2; color: @text; border: 1px solid @border; border-radius: 8px;
    padding: 9px 17px; font-size: @13_5; font-weight: 600;
}
QPushButton[kind="secondary"]:hover { background: @sechover; }
QPushButton[kind="primary"]:disabled, QPushButton[kind="secondary"]:disabled {
    background: @disbg; color: @distext;
}

QFrame[msgLook="ok"] { background: @okbg; border: 1px solid @okborder; border-radius: 8px; }
QFrame[msgLook="warn"] { background: @warnbg; border: 1px solid @warnborder; border-radius: 8px; }
QFrame[msgLook="err"] { background: @errbg; border: 1px solid @errborder; border-radius: 8px; }
QFrame[msgLook="ok"] QLabel { color: @ok; font-size: 13px; }
QFrame[msgLook="warn"] QLabel { color: @warn; font-size: 13px; }
QFrame[msgLook="err"] QLabel { color: @err; font-size: 13px; }

QLabel#dropTitle { font-size: 14px; color: @text; }
QLabel#dropHint { font-size: 12px; color: @muted; }
QLabel#groupHint { font-size: 12px; color: @muted; }
QWidget#groupHead { border-radius: 6px; }
QWidget#groupHead:hover { background: @sechover; }
QToolButton#groupHeader { background: transparent; border: none; padding: 2px; }


QScrollBar:vertical { background: @bg; width: 12px; margin: 0; }
QScrollBar::handle:vertical { background: @border; border-radius: 4px; min-height: 30px; margin: 2px; }
QScrollBar::handle:vertical:hover { background: @muted; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)CSS");
    // Replacement is plain substring matching in list order. If @panel came before @panel2,
    // "@panel2" would turn into the panel colour followed by a stray "2". Each key that another
    // key starts with is therefore listed after the longer one: @panel2 before @panel, @okbg and
    // @okborder before @ok, @errbg and @errborder before @err.
    const std::pair<const char*, QString> keys[] = {
        {"@sans", sans},
        {"@mono", mono},
        {"@13_5", px(13.5)},
        {"@12_5", px(12.5)},
        {"@11_5", px(11.5)},
        {"@bg", qs(BG)},
        {"@panel2", qs(PANEL2)},
        {"@panel", qs(PANEL)},
        {"@border", qs(BORDER)},
        {"@text", qs(TEXT)},
        {"@muted", qs(MUTED)},
        {"@accent2", qs(ACCENT2)},
        {"@accent", qs(ACCENT)},
        {"@okbg", qs(OK_BG)},
        {"@okborder", qs(OK_BORDER)},
        {"@ok", qs(OK)},
        {"@warnbg", qs(WARN_BG)},
        {"@warnborder", qs(WARN_BORDER)},
        {"@warn", qs(WARN)},
        {"@errbg", qs(ERR_BG)},
        {"@errborder", qs(ERR_BORDER)},
        {"@err", qs(ERR)},
        {"@btntext", qs(BUTTON_TEXT)},
        {"@disbg", qs(DISABLED_BG)},
        {"@distext", qs(DISABLED_TEXT)},
        {"@sechover", qs(SECONDARY_HOVER)},
    };
    // Longer keys first where one key is the prefix of another (@accent2 before @accent).
    for (const auto& [key, value] : keys)
        css.replace(QLatin1String(key), value);
    return css;
}

// A changed dynamic property does not restyle a widget by itself. Unpolishing and polishing makes
// the style sheet match the property selectors again, and update repaints the result.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setStyleFlag(QWidget* widget, const char* name, bool on) {
    // An unset property reads as false, so setting false on a fresh widget returns here without
    // repolishing.
    if (widget->property(name).toBool() == on)
        return;
    widget->setProperty(name, on);
    repolish(widget);
}

void setStyleValue(QWidget* widget, const char* name, const QString& value) {
    // An unset property reads as an empty string, so setting "" on a fresh widget is a no-op.
    if (widget->property(name).toString() == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
}

} // namespace korvane
