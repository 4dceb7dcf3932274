// A message that may carry a tool's own lines: the summary in the interface language on a label, a "Details" link
// the keyboard reaches (Tab stops on it, Return or Space opens it), and the lines in an area of a few rows that
// scrolls by itself, so whatever holds the message keeps its size when they open. The message stays a key and its
// parameters, and is rendered again when the language changes.
#pragma once

#include "Localization/UiText.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class DetailsMessage : public QWidget {
    Q_OBJECT
public:
    // The label is named `labelName`, the link `labelName + "Details"`, the lines' area `labelName + "DetailsArea"`.
    explicit DetailsMessage(const QString& labelName, QWidget* parent = nullptr);
    // Takes `label` (already named and styled) as the summary's label.
    DetailsMessage(QLabel* label, QWidget* parent);

    // A message to show, or nothing to clear it. A message other than the one shown closes the lines.
    void setMessage(const std::optional<UiText>& message);
    std::optional<UiText> message() const { return m_message; }
    // A text that is no message of the store (already rendered); it carries no lines.
    void setPlainText(const QString& text);

    QLabel* label() const { return m_label; }
    bool detailsShown() const { return m_shown; }
    void setDetailsShown(bool shown);

    // Rows of the lines' area before it scrolls.
    void setDetailRows(int rows);

signals:
    void detailsToggled(bool shown);

private:
    void render();

    QLabel* m_label;
    QPushButton* m_link;
    QPlainTextEdit* m_area;
    std::optional<UiText> m_message;
    bool m_shown = false;
};
