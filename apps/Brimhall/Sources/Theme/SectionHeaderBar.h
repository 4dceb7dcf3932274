// The header strip at the top of a pane: a tinted symbol tile (or a thin stripe), a title and a subtitle.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

class SectionHeaderBar : public QWidget {
    Q_OBJECT
public:
    SectionHeaderBar(const QString& title, const std::optional<QString>& subtitle,
                     const std::optional<QString>& systemImage, QColor tint, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; } // null without a subtitle

private:
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
};
