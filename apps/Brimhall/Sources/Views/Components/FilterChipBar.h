// A small segmented control: one rounded chip per choice in a tray; the chip of the current choice is
// highlighted in the accent colour. The choice lives with the caller, who hears every click.
#pragma once

#include <QColor>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractButton;

class FilterChipBar : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QVariant value;
        QString title;
    };

    FilterChipBar(QList<Item> items, QVariant selection, QColor accent, QWidget* parent = nullptr);

    // Typed form for the callers: `onSelect` receives every chip click (also of the selected chip).
    template <typename T>
    static FilterChipBar* make(const QList<std::pair<T, QString>>& items, const T& selection, QColor accent,
                               std::function<void(const T&)> onSelect, QWidget* parent = nullptr) {
        QList<Item> list;
        for (const auto& [value, title] : items)
            list.append(Item{QVariant::fromValue(value), title});
        auto* bar = new FilterChipBar(list, QVariant::fromValue(selection), accent, parent);
        QObject::connect(bar, &FilterChipBar::chipClicked, bar,
                         [onSelect](const QVariant& v) { onSelect(v.template value<T>()); });
        return bar;
    }

    QVariant selection() const { return m_selection; }
    // The caller's choice changed elsewhere: highlight the chip (or chips) holding it.
    void setSelection(const QVariant& value);
    template <typename T> void setSelectionValue(const T& value) { setSelection(QVariant::fromValue(value)); }

    int count() const { return int(m_chips.size()); }
    QAbstractButton* chip(int index) const { return m_chips.value(index); }
    bool isChipSelected(int index) const;

signals:
    // A chip was clicked; the bar has already taken the value as its selection.
    void chipClicked(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Item> m_items;
    QList<QAbstractButton*> m_chips;
    QVariant m_selection;
    QColor m_accent;
};
