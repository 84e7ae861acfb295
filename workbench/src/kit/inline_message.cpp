/*
 * Builds and updates an inline message box: an outer widget with space above a framed body,
 * holding a plain-text lead label and, when there are items, a list of bullet rows. show keeps the
 * existing labels and changes only the texts that differ. It adds or removes rows to match the
 * item count, and returns early when the content is unchanged and already shown. clear deletes
 * everything in the body and hides the widget. The look is set on the frame as the msgLook style
 * value, empty while hidden. showMessages picks the look and splits texts into lead and items.
 */
#include "kit/inline_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/style.h"

namespace korvane {
namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text so message texts are never read as markup; selectable so the user can mark and
    // copy them.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString lookName(InlineMessage::Look look) {
    switch (look) {
    case InlineMessage::Look::Ok:
        return QStringLiteral("ok");
    case InlineMessage::Look::Warning:
        return QStringLiteral("warn");
    case InlineMessage::Look::Error:
        return QStringLiteral("err");
    case InlineMessage::Look::Hidden:
        break;
    }
    // Hidden has no name; clear sets the same empty value.
    return {};
}

QStringList toQt(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& t : texts)
        list.append(QString::fromStdString(t));
    return list;
}

} // namespace

InlineMessage::InlineMessage(const QString& id, QWidget* parent)
    : QWidget(parent) {
    setObjectName(id);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0); // space above the box, taken only while shown
    m_body = new QFrame(this);
    m_body->setObjectName(id + QStringLiteral("Body"));
    outer->addWidget(m_body);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(13, 11, 13, 11); // padding 10 × 12 inside a 1 px border
    m_bodyLayout->setSpacing(0);
    // Hidden until the first show with a visible look.
    QWidget::hide();
}

// The labels are kept from one call to the next and only their texts change: a result's
// blocks show a message each time they come into view.
void InlineMessage::show(Look look, const QString& lead, const QStringList& items) {
    // A Hidden look is the same as clearing the box.
    if (look == Look::Hidden) {
        clear();
        return;
    }
    // An unchanged message that is already visible returns here, touching no label and no style
    // value.
    if (look == m_look && lead == m_lead && items == m_items && !isHidden())
        return;
    m_look = look;
    m_lead = lead;
    m_items = items;
    setStyleValue(m_body, "msgLook", lookName(look));
    // The lead label is created on first use and afterwards only retexted.
    if (!m_leadLabel) {
        m_leadLabel = plainLabel(lead, m_body);
        m_bodyLayout->addWidget(m_leadLabel);
    } else if (m_leadLabel->text() != lead) {
        m_leadLabel->setText(lead);
    }
    if (items.isEmpty()) {
        // With no items the list widget is deleted, taking its bullet and text labels with it as
        // children, so the row pointers are dropped as well.
        delete m_list;
        m_list = nullptr;
        m_rows.clear();
    } else {
        if (!m_list) {
            m_list = new QWidget(m_body);
            auto* listLayout = new QVBoxLayout(m_list);
            listLayout->setContentsMargins(0, 4, 0, 0);
            listLayout->setSpacing(2);
            m_bodyLayout->addWidget(m_list);
        }
        auto* listLayout = static_cast<QVBoxLayout*>(m_list->layout());
        // Surplus rows go from the end: both labels and the row's layout item. Three rows shown
        // for one item leave one row.
        while (m_rows.size() > static_cast<std::size_t>(items.size())) {
            delete m_rows.back().first;
            delete m_rows.back().second;
            delete listLayout->takeAt(listLayout->count() - 1);
            m_rows.pop_back();
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Rows that exist are retexted only when their text differs; rows beyond them are
            // built new below.
            if (static_cast<std::size_t>(i) < m_rows.size()) {
                if (m_rows[static_cast<std::size_t>(i)].second->text() != items[i])
                    m_rows[static_cast<std::size_t>(i)].second->setText(items[i]);
                continue;
            }
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            auto* bullet = plainLabel(QStringLiteral("•"), m_list);
            // Each new row is a fixed-width bullet aligned to the top, so a wrapped item text
            // keeps its bullet on its first line.
            bullet->setFixedWidth(18); // the list's indent holds its bullets
            bullet->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            row->addWidget(bullet, 0, Qt::AlignTop);
            auto* text = plainLabel(items[i], m_list);
            row->addWidget(text, 1);
            listLayout->addLayout(row);
            m_rows.emplace_back(bullet, text);
        }
    }
    QWidget::show();
}

void InlineMessage::clear() {
    m_look = Look::Hidden;
    m_lead.clear();
    m_items.clear();
    // Deletes every widget in the body (the lead label and the list with its rows) and every
    // layout item. The stored pointers are reset because they now point at deleted widgets.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_leadLabel = nullptr;
    m_list = nullptr;
    m_rows.clear();
    setStyleValue(m_body, "msgLook", QString());
    QWidget::hide();
}

QString InlineMessage::plainText() const {
    QString text = m_lead;
    for (const QString& item : m_items)
        text += QStringLiteral("\n• ") + item;
    return text;
}

void showMessages(InlineMessage* box, const std::vector<std::string>& errors,
                  const std::vector<std::string>& warnings, const std::string& okText) {
    // One message stands inline after its sign; several make a bulleted list.
    const auto place = [](QString lead, const QStringList& list, QStringList& items) {
        // One message joins the lead; several leave the lead as is and become items. Errors {"a"}
        // give "✕ a" with no list; {"a", "b"} give the lead "✕ " and two items.
        if (list.size() == 1)
            return lead + list.front();
        items = list;
        return lead;
    };
    QStringList items;
    // Errors take precedence: warnings are shown only without errors, and the ok text only above
    // warnings or alone.
    if (!errors.empty()) {
        const QString lead = place(QStringLiteral("✕ "), toQt(errors), items);
        box->show(InlineMessage::Look::Error, lead, items);
    } else if (!warnings.empty()) {
        // With warnings, a non-empty ok text comes first on its own line, before the warning sign.
        QString lead = okText.empty() ? QString() : QString::fromStdString(okText) + QLatin1Char('\n');
        lead = place(lead + QStringLiteral("⚠ "), toQt(warnings), items);
        box->show(InlineMessage::Look::Warning, lead, items);
    } else if (!okText.empty()) {
        box->show(InlineMessage::Look::Ok, QString::fromStdString(okText), {});
    } else {
        // No errors, warnings or ok text: the box is cleared and hidden.
        box->clear();
    }
}

} // namespace korvane
