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
    QWidget::hide();
}

void InlineMessage::show(Look look, const QString& lead, const QStringList& items) {
    if (look == Look::Hidden) {
        clear();
        return;
    }
    m_look = look;
    m_lead = lead;
    m_items = items;
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    setStyleValue(m_body, "msgLook", lookName(look));
    m_bodyLayout->addWidget(plainLabel(lead, m_body));
    if (!items.isEmpty()) {
        auto* list = new QWidget(m_body);
        auto* listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 4, 0, 0);
        listLayout->setSpacing(2);
        for (const QString& text : items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            auto* bullet = plainLabel(QStringLiteral("•"), list);
            bullet->setFixedWidth(18); // the list's indent holds its bullets
            bullet->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            row->addWidget(bullet, 0, Qt::AlignTop);
            row->addWidget(plainLabel(text, list), 1);
            listLayout->addLayout(row);
        }
        m_bodyLayout->addWidget(list);
    }
    QWidget::show();
}

void InlineMessage::clear() {
    m_look = Look::Hidden;
    m_lead.clear();
    m_items.clear();
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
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
        if (list.size() == 1)
            return lead + list.front();
        items = list;
        return lead;
    };
    QStringList items;
    if (!errors.empty()) {
        const QString lead = place(QStringLiteral("✕ "), toQt(errors), items);
        box->show(InlineMessage::Look::Error, lead, items);
    } else if (!warnings.empty()) {
        QString lead = okText.empty() ? QString() : QString::fromStdString(okText) + QLatin1Char('\n');
        lead = place(lead + QStringLiteral("⚠ "), toQt(warnings), items);
        box->show(InlineMessage::Look::Warning, lead, items);
    } else if (!okText.empty()) {
        box->show(InlineMessage::Look::Ok, QString::fromStdString(okText), {});
    } else {
        box->clear();
    }
}

} // namespace korvane
