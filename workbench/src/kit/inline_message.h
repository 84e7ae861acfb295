#pragma once
// The message box that every panel shows in its own flow (not a dialog): hidden, ok, warning or
// error look; one message shown inline, several as a bulleted list. Texts are shown as plain
// text, never as markup.

#include <QStringList>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace korvane {

class InlineMessage final : public QWidget {
    Q_OBJECT
public:
    enum class Look { Hidden, Ok, Warning, Error };

    explicit InlineMessage(const QString& id, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(InlineMessage)

    // lead: the text before the list (or the whole text); items: the bulleted list, if any.
    void show(Look look, const QString& lead, const QStringList& items);
    void clear();

    Look look() const { return m_look; }
    const QString& lead() const { return m_lead; }
    const QStringList& items() const { return m_items; }
    // The content as read aloud: the lead, then one "• item" line per list item.
    QString plainText() const;

private:
    Look m_look = Look::Hidden;
    QString m_lead;
    QStringList m_items;
    QFrame* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QLabel* m_leadLabel = nullptr;
    QWidget* m_list = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> m_rows; // the list's bullets and texts
};

// Fills a message box from error texts, warning texts and an optional ok text.
void showMessages(InlineMessage* box, const std::vector<std::string>& errors,
                  const std::vector<std::string>& warnings, const std::string& okText = {});

} // namespace korvane
